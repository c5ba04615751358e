// Minimum and maximum over several source values.
#ifndef kestrova_sg_calculations_wrappers_multaryfunctionwrapper_hpp
#define kestrova_sg_calculations_wrappers_multaryfunctionwrapper_hpp

#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/processvalue.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    /*! A function of a list of paths, chosen by name ("min", "max", any case), folded over
        the sources in list order with the two-path rule. */
    class MultaryFunctionWrapperCalc : public MultaryWrapperCalc {
      public:
        class IFunctionImpl {
          public:
            virtual ~IFunctionImpl() = default;
            virtual void impl_calc(const std::vector<const QuantLib::Array*>& sources,
                                   const QuantLib::DatedTimeGrid& grid,
                                   QuantLib::Array& out) const = 0;
        };

        MultaryFunctionWrapperCalc(
            const std::string& name,
            const std::vector<QuantLib::ext::shared_ptr<ProcessValue>>& pv_list,
            const std::string& func_type);

        std::string type() const override { return "multaryfunction_" + func_type_; }
        void calculate_path(const std::vector<const QuantLib::Array*>& sources,
                            const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;

        const std::string& func_type() const { return func_type_; }

        /*! the point-by-point pick named by func_type ("min", "max", any case); other names
            fail with "unknown " + kind + " function type : " and the name */
        static QuantLib::ext::shared_ptr<IFunctionImpl> pick_function(const std::string& func_type,
                                                                      const std::string& kind);

      private:
        std::string func_type_;
        QuantLib::ext::shared_ptr<IFunctionImpl> impl_;
    };

    class MinMultaryFunctionImpl : public MultaryFunctionWrapperCalc::IFunctionImpl {
      public:
        void impl_calc(const std::vector<const QuantLib::Array*>& sources,
                       const QuantLib::DatedTimeGrid& grid, QuantLib::Array& out) const override;
    };

    class MaxMultaryFunctionImpl : public MultaryFunctionWrapperCalc::IFunctionImpl {
      public:
        void impl_calc(const std::vector<const QuantLib::Array*>& sources,
                       const QuantLib::DatedTimeGrid& grid, QuantLib::Array& out) const override;
    };

} // namespace scenariogenerator

#endif
