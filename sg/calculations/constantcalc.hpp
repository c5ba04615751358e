// Constant values and constant arrays as calculations.
#ifndef kestrova_sg_calculations_constantcalc_hpp
#define kestrova_sg_calculations_constantcalc_hpp

#include <ql/math/array.hpp>
#include <ql/types.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    //! One number at every grid point.
    class ConstantValueCalc : public AdditionalCalc {
      public:
        ConstantValueCalc(const std::string& name, QuantLib::Real v);

        using ProcessValue::test_calc_arr;
        QuantLib::Array test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                      const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array analytic_path(const QuantLib::DatedTimeGrid& grid) const override;
        std::string model_type() const override { return "constantvalue"; }
        //! the value printed with six decimals
        std::string source_name() const override;
        std::string type() const override { return "constantvalue"; }
        QuantLib::Size source_num() const override { return 0; }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;

        QuantLib::Real value() const { return v_; }

      private:
        QuantLib::Real v_;
    };

    //! A fixed series from the first grid point on; points beyond the series are 0.
    class ConstantArrayCalc : public AdditionalCalc {
      public:
        ConstantArrayCalc(const std::string& name, std::vector<QuantLib::Real> values);

        using ProcessValue::test_calc_arr;
        /*! on a caller-supplied path, the series laid out over that path's length (the input
            values are not used, as for ConstantValueCalc) */
        QuantLib::Array test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                      const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array analytic_path(const QuantLib::DatedTimeGrid& grid) const override;
        std::string model_type() const override { return "constantarray"; }
        //! the first value printed with six decimals, then ", ..."
        std::string source_name() const override;
        std::string type() const override { return "constantarray"; }
        QuantLib::Size source_num() const override { return 0; }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;

        const std::vector<QuantLib::Real>& values() const { return values_; }

      private:
        QuantLib::Array laid_out(QuantLib::Size size) const;
        std::vector<QuantLib::Real> values_;
    };

} // namespace scenariogenerator

#endif
