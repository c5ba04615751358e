// Test support: a fixture that restores QuantLib's evaluation date and fixings.
#ifndef kestrova_tests_cpp_testsupport_hpp
#define kestrova_tests_cpp_testsupport_hpp

// Helpers shared by the C++ test areas.

#include <gtest/gtest.h>
#include <ql/indexes/indexmanager.hpp>
#include <ql/settings.hpp>

#include <functional>
#include <map>
#include <string>

namespace kestrova_test {

    //! the message of the exception \p f throws, or "<no error>"
    inline std::string errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "<no error>";
    }

    //! Leaves QuantLib's global state as it found it: evaluation date and index fixings.
    class QuantLibStateGuard {
      public:
        QuantLibStateGuard() : evaluationDate_(QuantLib::Settings::instance().evaluationDate()) {
            auto& im = QuantLib::IndexManager::instance();
            for (const std::string& name : im.histories())
                fixings_[name] = im.getHistory(name);
        }
        ~QuantLibStateGuard() {
            QuantLib::Settings::instance().evaluationDate() = evaluationDate_;
            auto& im = QuantLib::IndexManager::instance();
            im.clearHistories();
            for (const auto& f : fixings_)
                im.setHistory(f.first, f.second);
        }
        QuantLibStateGuard(const QuantLibStateGuard&) = delete;
        QuantLibStateGuard& operator=(const QuantLibStateGuard&) = delete;

      private:
        QuantLib::Date evaluationDate_;
        std::map<std::string, QuantLib::TimeSeries<QuantLib::Real>> fixings_;
    };

    //! Fixture base: every case runs with QuantLib's global state restored afterwards.
    class QuantLibTest : public ::testing::Test {
      private:
        QuantLibStateGuard guard_;
    };

} // namespace kestrova_test

#endif
