// Wrappers that shift, scale, overwrite or fund a source path.
#ifndef kestrova_sg_calculations_wrappercalcs_hpp
#define kestrova_sg_calculations_wrappercalcs_hpp

#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <ql/types.hpp>
#include <ql/utilities/null.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/processvalue.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    //! multiple * x + spread, point by point.
    class LinearOperWrapperCalc : public UnaryWrapperCalc {
      public:
        LinearOperWrapperCalc(const std::string& name,
                              const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                              QuantLib::Real multiple, QuantLib::Real spread);

        std::string type() const override { return "linearoperwrapper"; }
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;

        QuantLib::Real multiple() const { return multiple_; }
        QuantLib::Real spread() const { return spread_; }

      private:
        QuantLib::Real multiple_, spread_;
    };

    /*! The source moved along the grid: a positive shift lags it (y(i) = x(i - s)), a
        negative one leads it (y(i) = x(i + |s|)). Points with no source value take the fill
        value; without one (null), a lag fills with the source's first value and a lead with
        the source's value at the first filled point. */
    class ShiftWrapperCalc : public UnaryWrapperCalc {
      public:
        ShiftWrapperCalc(const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                         int shift, QuantLib::Real fill_value = QuantLib::Null<QuantLib::Real>());

        std::string type() const override { return "shift"; }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;

        int shift() const { return shift_; }
        QuantLib::Real fill_value() const { return fill_value_; }

      private:
        void check_size(QuantLib::Size size) const;
        int shift_;
        QuantLib::Real fill_value_;
    };

    /*! The source with a window of fixed values written over it from start_pos on. Values
        that fall beyond the end of the path are left out for that evaluation only, so the
        same calculation keeps all its values on a longer grid later. */
    class OverwriteWrapperCalc : public UnaryWrapperCalc {
      public:
        OverwriteWrapperCalc(const std::string& name,
                             const QuantLib::ext::shared_ptr<ProcessValue>& pv, int start_pos,
                             std::vector<QuantLib::Real> values);

        std::string type() const override { return "overwrite"; }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;

        int start_pos() const { return start_pos_; }
        const std::vector<QuantLib::Real>& values() const { return values_; }

      private:
        void check() const;
        int start_pos_;
        std::vector<QuantLib::Real> values_;
    };

    //! A weighted sum of the sources (a fund of positions).
    class FundWrapperCalc : public MultaryWrapperCalc {
      public:
        FundWrapperCalc(const std::string& name, std::vector<QuantLib::Real> weights,
                        const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& pv_list);

        std::string type() const override { return "fund"; }
        void calculate_path(const std::vector<const QuantLib::Array*>& sources,
                            const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;

        const std::vector<QuantLib::Real>& weights() const { return weights_; }

      private:
        std::vector<QuantLib::Real> weights_;
    };

} // namespace scenariogenerator

#endif
