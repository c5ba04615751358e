// A column of a scenario result file as an index: simulated values on a path, fixings from
// QuantLib's index history on past dates.
#ifndef kestrova_qle_instruments_payoff_indexmc_hpp
#define kestrova_qle_instruments_payoff_indexmc_hpp

#include <algorithm>
#include <ql/index.hpp>
#include <ql/utilities/null.hpp>
#include <qle/instruments/payoff/commons.hpp>
#include <qle/instruments/payoff/scenarioblock.hpp>

namespace QuantLib {

    class IndexMC final : public Index, public PayoffMC {
      public:
        explicit IndexMC(std::string name);

        //! the name as given
        std::string name() const override { return name_; }
        Calendar fixingCalendar() const override;
        bool isValidFixingDate(const Date& d) const override;
        //! historical only: the stored fixing of the name on \p d
        Real fixing(const Date& d, bool forecastTodaysFixing = false) const override;

        void setLocation(const LocationHelper& helper) const override;
        void setLocation(Size location) const { location_ = location; }
        //! column in the bound file; Null<Size>() until bound
        Size getLocation() const { return location_; }

        Real calc_payoff(const ScenarioPath& path) const override {
            QL_REQUIRE(location_ < path.current_underlyings.size(),
                       "index " << name_ << " is not bound to this scenario file");
            return path.current_underlyings[location_];
        }
        Real calc_payoff(const Date& d) const override { return fixing(d, false); }
        void calc_block(const ScenarioBlock& block, Real* out) const override {
            const Real* v = values(block, out);
            std::copy(v, v + block.size(), out);
        }
        //! the block's own column: read in place by the parent
        const Real* values(const ScenarioBlock& block, Real*) const override {
            QL_REQUIRE(location_ != Null<Size>(),
                       "index " << name_ << " is not bound to this scenario file");
            return block.column(location_);
        }

        std::vector<std::string> index_names() const override { return {name_}; }
        std::vector<std::string> model_names() const override { return {}; }

      private:
        std::string name_;
        mutable Size location_;
    };

} // namespace QuantLib

#endif
