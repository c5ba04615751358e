// Functions of two source values.
#ifndef kestrova_sg_calculations_wrappers_binaryfunctionwrapper_hpp
#define kestrova_sg_calculations_wrappers_binaryfunctionwrapper_hpp

#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/calculations/wrappers/multaryfunctionwrapper.hpp>
#include <sg/processvalue.hpp>
#include <string>

namespace scenariogenerator {

    /*! A function of two paths, chosen by name ("min", "max", any case): the list function of
        the same name on the two. On ties and where either value is NaN the first source's
        value is taken. */
    class BinaryFunctionWrapperCalc : public BinaryWrapperCalc {
      public:
        BinaryFunctionWrapperCalc(const std::string& name,
                                  const QuantLib::ext::shared_ptr<ProcessValue>& pv1,
                                  const QuantLib::ext::shared_ptr<ProcessValue>& pv2,
                                  const std::string& func_type);

        std::string type() const override { return "binaryfunction_" + func_type_; }
        void calculate_path(const QuantLib::Array& source1, const QuantLib::Array& source2,
                            const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;

        const std::string& func_type() const { return func_type_; }

      private:
        std::string func_type_;
        QuantLib::ext::shared_ptr<MultaryFunctionWrapperCalc::IFunctionImpl> impl_;
    };

} // namespace scenariogenerator

#endif
