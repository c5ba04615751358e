/*
 * Creates files under names that no other run can clash with. These are random names opened with
 * exclusive creation, an unlinked scratch file for staging doubles, and an output file written
 * under a hidden partial name that replaces its target by rename. An AtomicOutputFile holds an
 * exclusive flock on its partial file until it is destroyed. removeStalePartials relies on that
 * lock to tell live runs' files from leftovers.
 */
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <ql/errors.hpp>
#include <qle/utilities/sorutil.hpp>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace QuantLib {

    namespace sorUtil {

        std::string random_string() {
            std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
            std::random_device rd;
            std::mt19937 engine(rd());
            // Shuffling the 62 characters and taking the first 16 yields 16 distinct characters,
            // never a repeat.
            std::shuffle(chars.begin(), chars.end(), engine);
            return chars.substr(0, 16);
        }

        std::string create_unique_file(const std::string& directory, const std::string& prefix,
                                       const std::string& suffix, int& fd) {
            namespace fs = std::filesystem;
            const fs::path dir = directory.empty() ? fs::path(".") : fs::path(directory);
            // a clash of 16 random characters is all but impossible; retrying a few times
            // covers it without ever reusing an existing name
            for (int attempt = 0; attempt < 16; ++attempt) {
                fs::path p = dir / (prefix + random_string() + suffix);
                // O_EXCL fails with EEXIST on any existing name and O_NOFOLLOW refuses a symbolic
                // link, so only a file created here is opened.
                fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
                if (fd >= 0)
                    return p.string();
                // Any error other than a name clash would not go away on retry, so it fails at
                // once.
                if (errno != EEXIST)
                    QL_FAIL("cannot create file " << p.string() << " : " << std::strerror(errno));
            }
            QL_FAIL("cannot create a unique file in " << dir.string());
        }

        StagingFile::StagingFile(const std::string& prefix, const std::string& suffix) {
            std::error_code ec;
            std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
            QL_REQUIRE(!ec, "no temporary directory : " << ec.message());
            int fd = -1;
            name_ = create_unique_file(dir.string(), prefix, suffix, fd);
            ::unlink(name_.c_str());
            fp_ = ::fdopen(fd, "w+b");
            if (!fp_) {
                ::close(fd);
                QL_FAIL("cannot open staging file " << name_ << " : " << std::strerror(errno));
            }
        }

        StagingFile::~StagingFile() {
            if (fp_)
                std::fclose(fp_);
        }

        void StagingFile::write(const double* values, std::size_t count) {
            QL_REQUIRE(std::fwrite(values, sizeof(double), count, fp_) == count,
                       "cannot write " << count << " values to staging file " << name_ << " : "
                                       << std::strerror(errno));
        }

        void StagingFile::read(double* values, std::size_t count) {
            QL_REQUIRE(std::fread(values, sizeof(double), count, fp_) == count,
                       "cannot read " << count << " values back from staging file " << name_);
        }

        void StagingFile::require_space(std::uint64_t bytes) const {
            struct statvfs fs;
            // When the file system cannot be queried, the check is skipped rather than failed.
            if (::fstatvfs(::fileno(fp_), &fs) != 0)
                return;
            // f_bavail counts blocks available to unprivileged users, in units of f_frsize; e.g.
            // 1000 blocks of 4096 bytes give 4096000 bytes.
            const std::uint64_t free = std::uint64_t(fs.f_bavail) * fs.f_frsize;
            QL_REQUIRE(bytes <= free, "staging file " << name_ << " needs " << bytes
                                                      << " bytes but only " << free
                                                      << " are free on its file system");
        }

        void StagingFile::rewind() {
            // The explicit flush reports a failed buffered write with its errno before the seek
            // back to the start.
            QL_REQUIRE(std::fflush(fp_) == 0,
                       "cannot write staging file " << name_ << " : " << std::strerror(errno));
            QL_REQUIRE(std::fseek(fp_, 0, SEEK_SET) == 0, "cannot rewind staging file " << name_);
        }

        namespace {

            const char* kindOf(mode_t mode) {
                if (S_ISDIR(mode))
                    return "a directory";
                if (S_ISFIFO(mode))
                    return "a FIFO";
                if (S_ISCHR(mode))
                    return "a character device";
                if (S_ISBLK(mode))
                    return "a block device";
                if (S_ISSOCK(mode))
                    return "a socket";
                return "not a regular file";
            }

            bool isRandomSuffix(const std::string& s) {
                return s.size() == 16 && std::all_of(s.begin(), s.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) != 0;
                       });
            }

            // A new file named prefix + random, created locked: unnamed first (O_TMPFILE) and
            // linked under its name only once it is locked, so that no other run can take it
            // for a stale one. Without O_TMPFILE it is locked right after its creation; the
            // cleaner spares young empty files to cover that instant.
            std::string createLocked(const std::filesystem::path& dir, const std::string& prefix,
                                     int& fd) {
                // O_TMPFILE gives an unnamed file in dir; when this open, the lock or every link
                // attempt fails, the named fallback below is used.
                fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
                if (fd >= 0) {
                    if (::flock(fd, LOCK_EX) == 0) {
                        // Linking the descriptor's /proc entry with AT_SYMLINK_FOLLOW names the
                        // unnamed, already locked file; linkat fails with EEXIST rather than
                        // replace an existing name.
                        const std::string self = "/proc/self/fd/" + std::to_string(fd);
                        for (int attempt = 0; attempt < 16; ++attempt) {
                            const std::filesystem::path p = dir / (prefix + random_string());
                            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, p.c_str(),
                                         AT_SYMLINK_FOLLOW) == 0)
                                return p.string();
                            if (errno != EEXIST)
                                break;
                        }
                    }
                    ::close(fd);
                    fd = -1;
                }
                const std::string name = create_unique_file(dir.string(), prefix, "", fd);
                // Here the name exists before the lock is taken; if locking fails, the file is
                // closed and removed so no unlocked partial file remains.
                if (::flock(fd, LOCK_EX) != 0) {
                    const int e = errno;
                    ::close(fd);
                    ::unlink(name.c_str());
                    QL_FAIL("cannot lock " << name << " : " << std::strerror(e));
                }
                return name;
            }

        } // namespace

        void checkReplaceable(const std::string& target) {
            struct stat st;
            // A target that cannot be examined, such as one that does not exist yet, is accepted;
            // lstat looks at a symbolic link itself.
            if (::lstat(target.c_str(), &st) != 0)
                return;
            QL_REQUIRE(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode),
                       "cannot replace " << target << " : it is " << kindOf(st.st_mode));
        }

        namespace {

            // ".<target name>.partial_<16 letters or digits>", for any target name
            bool isPartialName(const std::string& name) {
                static const std::string marker = ".partial_";
                // rfind takes the last marker; at > 1 demands at least one name character after
                // the leading dot, e.g. ".r.partial_" plus 16 letters or digits matches with the
                // marker at 2.
                const std::size_t at = name.rfind(marker);
                return name.size() > 1 && name[0] == '.' && at != std::string::npos && at > 1 &&
                       isRandomSuffix(name.substr(at + marker.size()));
            }

        } // namespace

        std::size_t AtomicOutputFile::removeStalePartials(const std::string& target) {
            namespace fs = std::filesystem;
            const fs::path t(target);
            const fs::path dir = t.parent_path().empty() ? fs::path(".") : t.parent_path();
            std::error_code ec;
            fs::directory_iterator it(dir, ec), end;
            std::size_t removed = 0;
            for (; !ec && it != end; it.increment(ec)) {
                const std::string name = it->path().filename().string();
                if (!isPartialName(name))
                    continue;
                const fs::path p = dir / name;
                // O_NOFOLLOW skips symbolic links and O_NONBLOCK keeps a FIFO from blocking the
                // open; files that cannot be opened are left alone.
                const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue;
                // a live run holds its file locked from before its name appears; a file that
                // is still empty and new may be one created without O_TMPFILE, not locked yet
                struct stat held, named;
                // Removal needs a regular file that is not empty and under 5 seconds old and is
                // lockable without waiting; the name must still lead to the locked descriptor's
                // inode and device, so a file swapped in after the open is never unlinked.
                if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                    !(held.st_size == 0 && std::time(nullptr) - held.st_mtime < 5) &&
                    ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(p.c_str(), &named) == 0 &&
                    named.st_ino == held.st_ino && named.st_dev == held.st_dev &&
                    ::unlink(p.c_str()) == 0)
                    ++removed;
                ::close(fd);
            }
            return removed;
        }

        AtomicOutputFile::AtomicOutputFile(const std::string& target) : target_(target) {
            namespace fs = std::filesystem;
            const fs::path t(target);
            // Leftovers are cleared before this run's own file is created, so the scan never meets
            // it.
            removeStalePartials(target);
            const fs::path dir = t.parent_path().empty() ? fs::path(".") : t.parent_path();
            // The partial file sits in the target's directory so that the rename in commit stays
            // within one file system.
            temporary_ = createLocked(dir, "." + t.filename().string() + ".partial_", fd_);
            // the finished file gets the permissions a plainly created one would have
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd_, 0666 & ~mask);
        }

        AtomicOutputFile::~AtomicOutputFile() {
            // Only an uncommitted partial file is removed; after commit its name belongs to the
            // target.
            if (!committed_)
                ::unlink(temporary_.c_str());
            if (fd_ >= 0)
                ::close(fd_);
        }

        void AtomicOutputFile::commit() {
            QL_REQUIRE(!committed_, "result " << target_ << " already committed");
            // checked again at the last moment: something may have taken the place meanwhile
            checkReplaceable(target_);
            // rename replaces the target atomically; if it fails, committed_ stays false and the
            // destructor removes the partial file.
            QL_REQUIRE(std::rename(temporary_.c_str(), target_.c_str()) == 0,
                       "cannot replace " << target_ << " : " << std::strerror(errno));
            committed_ = true;
            ::close(fd_);
            // Marks the descriptor closed so the destructor does not close it again.
            fd_ = -1;
        }

    } // namespace sorUtil

} // namespace QuantLib
