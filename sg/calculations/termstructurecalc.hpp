// Values of a yield curve taken along the grid.
#ifndef kestrova_sg_calculations_termstructurecalc_hpp
#define kestrova_sg_calculations_termstructurecalc_hpp

#include <ql/compounding.hpp>
#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/termstructures/yieldtermstructure.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! A deterministic column read off a market curve at the grid times: the zero rate
        ("spot"), a forward rate of a fixed tenor ("forward_3m", "forward_1y", ...) or the
        discount factor ("discount"). The curve is read at every layout, so a curve changed
        between generations is picked up by the next one; simulations leave the path alone. */
    class YieldCurveValueCalc : public WrapperCalc {
      public:
        YieldCurveValueCalc(const std::string& name,
                            const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& ts,
                            const std::string& output_type, QuantLib::Compounding compounding);

        using ProcessValue::test_calc_arr;
        QuantLib::Array test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                      const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array analytic_path(const QuantLib::DatedTimeGrid& grid) const override;
        std::string model_type() const override { return "yieldcurve"; }
        std::string source_name() const override { return "yieldcurve"; }
        std::string type() const override { return output_type_; }
        QuantLib::Size source_num() const override { return 0; }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;

        const QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>& curve() const { return ts_; }
        QuantLib::Compounding compounding() const { return compounding_; }

      private:
        void fill(const QuantLib::DatedTimeGrid& grid, QuantLib::Array& out) const;

        QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure> ts_;
        std::string output_type_;
        QuantLib::Compounding compounding_;
    };

} // namespace scenariogenerator

#endif
