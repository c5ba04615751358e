// File helpers of the scenario engine: unique names and files that never clash with
// another run's.
#ifndef kestrova_qle_utilities_sorutil_hpp
#define kestrova_qle_utilities_sorutil_hpp

#include <cstdint>
#include <cstdio>
#include <string>

namespace QuantLib {

    namespace sorUtil {

        //! 16 characters of 0-9, A-Z, a-z, drawn from the system random device
        std::string random_string();

        /*! Creates a new file named prefix + random_string() + suffix in \p directory
            (the current directory when empty) with exclusive creation and owner-only
            permissions, so no other file or link is ever opened or truncated in its place.
            Returns the path; \p fd receives the open descriptor. */
        std::string create_unique_file(const std::string& directory, const std::string& prefix,
                                       const std::string& suffix, int& fd);

        /*! A scratch file for staging binary data within one call: created exclusively in the
            system's temporary directory and unlinked at once, so it disappears however the
            process ends, and nobody else can open it by name. */
        class StagingFile {
          public:
            explicit StagingFile(const std::string& prefix, const std::string& suffix);
            ~StagingFile();
            StagingFile(const StagingFile&) = delete;
            StagingFile& operator=(const StagingFile&) = delete;

            std::FILE* file() const { return fp_; }
            //! the name it had when it was created (it no longer exists)
            const std::string& name() const { return name_; }
            void write(const double* values, std::size_t count);
            void read(double* values, std::size_t count);
            //! flushes the writes and moves back to the beginning for reading
            void rewind();
            //! fails when the file system has less than \p bytes free
            void require_space(std::uint64_t bytes) const;

          private:
            std::string name_;
            std::FILE* fp_ = nullptr;
        };

        /*! The target of a run that must never be left half written: the data goes to a new
            file ".<name>.partial_<random>" in the target's directory, which replaces the
            target by an atomic rename only when commit() is called; otherwise the destructor
            removes it and the target keeps its previous contents.

            The file holds an exclusive flock() for as long as this object lives (processes
            forked meanwhile share it), from before its name appears. A partial file in the
            target's directory (of any target) that nobody holds locked was left by a killed
            run: the constructor removes such files; a live run's file is never touched. */
        class AtomicOutputFile {
          public:
            explicit AtomicOutputFile(const std::string& target);
            ~AtomicOutputFile();
            AtomicOutputFile(const AtomicOutputFile&) = delete;
            AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

            //! the name to write to
            const std::string& temporaryName() const { return temporary_; }
            const std::string& target() const { return target_; }
            //! the open, locked temporary file
            int descriptor() const { return fd_; }
            //! replaces the target with the written file
            void commit();

            /*! removes the partial files in the directory of \p target, whatever target they
                were for, that no live run holds; returns their count */
            static std::size_t removeStalePartials(const std::string& target);

          private:
            std::string target_, temporary_;
            int fd_ = -1;
            bool committed_ = false;
        };

        /*! Refuses, naming the path, a target that is not a regular file or a symbolic link
            (a directory, FIFO, device or socket): a result must never take such a place. */
        void checkReplaceable(const std::string& target);

    } // namespace sorUtil

} // namespace QuantLib

#endif
