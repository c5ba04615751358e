// Returns of a source along its path: simple, log, cumulative and differences.
#ifndef kestrova_sg_calculations_returnwrappercalc_hpp
#define kestrova_sg_calculations_returnwrappercalc_hpp

#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/processvalue.hpp>
#include <string>

namespace scenariogenerator {

    /*! Per-step or cumulative returns of the source path, plain or logarithmic, or its
        per-step differences. Returns are per grid step, not annualised; the first point is 1
        for the return rules and 0 for the difference. */
    class ReturnWrapperCalc : public UnaryWrapperCalc {
      public:
        class IReturnImpl {
          public:
            virtual ~IReturnImpl() = default;
            virtual void impl_calc(const QuantLib::Array& source,
                                   const QuantLib::DatedTimeGrid& grid,
                                   QuantLib::Array& out) const = 0;
        };

        //! return_type: return(s), logreturn(s), cumreturn(s), cumlogreturn(s) or diff, any case
        ReturnWrapperCalc(const std::string& name,
                          const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                          const std::string& return_type);

        std::string type() const override { return "return"; }
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;

        const std::string& return_type() const { return return_type_; }

      private:
        void initialize();
        std::string return_type_;
        QuantLib::ext::shared_ptr<IReturnImpl> impl_;
    };

    class ReturnImpl : public ReturnWrapperCalc::IReturnImpl {
      public:
        void impl_calc(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                       QuantLib::Array& out) const override;
    };

    class LogReturnImpl : public ReturnWrapperCalc::IReturnImpl {
      public:
        void impl_calc(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                       QuantLib::Array& out) const override;
    };

    class CumReturnImpl : public ReturnWrapperCalc::IReturnImpl {
      public:
        void impl_calc(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                       QuantLib::Array& out) const override;
    };

    class CumLogReturnImpl : public ReturnWrapperCalc::IReturnImpl {
      public:
        void impl_calc(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                       QuantLib::Array& out) const override;
    };

    class DifferenceReturnImpl : public ReturnWrapperCalc::IReturnImpl {
      public:
        void impl_calc(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                       QuantLib::Array& out) const override;
    };

} // namespace scenariogenerator

#endif
