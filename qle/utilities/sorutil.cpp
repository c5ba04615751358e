#include <qle/utilities/sorutil.hpp>
#include <ql/errors.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace QuantLib {

    namespace sorUtil {

        std::string random_string() {
            std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
            std::random_device rd;
            std::mt19937 engine(rd());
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
                fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
                if (fd >= 0)
                    return p.string();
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

        void StagingFile::rewind() {
            QL_REQUIRE(std::fflush(fp_) == 0, "cannot write staging file " << name_ << " : "
                                                                           << std::strerror(errno));
            QL_REQUIRE(std::fseek(fp_, 0, SEEK_SET) == 0,
                       "cannot rewind staging file " << name_);
        }

        AtomicOutputFile::AtomicOutputFile(const std::string& target) : target_(target) {
            namespace fs = std::filesystem;
            const fs::path t(target);
            int fd = -1;
            temporary_ = create_unique_file(t.parent_path().string(),
                                            "." + t.filename().string() + ".partial_", "", fd);
            // the finished file gets the permissions a plainly created one would have
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
            ::close(fd);
        }

        AtomicOutputFile::~AtomicOutputFile() {
            if (!committed_)
                ::unlink(temporary_.c_str());
        }

        void AtomicOutputFile::commit() {
            QL_REQUIRE(!committed_, "result " << target_ << " already committed");
            QL_REQUIRE(std::rename(temporary_.c_str(), target_.c_str()) == 0,
                       "cannot replace " << target_ << " : " << std::strerror(errno));
            committed_ = true;
        }

    }

}
