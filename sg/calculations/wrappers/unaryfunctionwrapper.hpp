// Functions of one source value: exp and log.
#ifndef kestrova_sg_calculations_wrappers_unaryfunctionwrapper_hpp
#define kestrova_sg_calculations_wrappers_unaryfunctionwrapper_hpp

#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/processvalue.hpp>
#include <string>

namespace scenariogenerator {

    //! A function of one path, chosen by name ("log", "exp", any case).
    class UnaryFunctionWrapperCalc : public UnaryWrapperCalc {
      public:
        // The strategy that calculate_path delegates to. The wrapper owns one instance for its
        // lifetime.
        class IFunctionImpl {
          public:
            virtual ~IFunctionImpl() = default;
            // The shown implementations fill every element of out from the source element at the
            // same index and ignore grid.
            virtual void impl_calc(const QuantLib::Array& source,
                                   const QuantLib::DatedTimeGrid& grid,
                                   QuantLib::Array& out) const = 0;
        };

        // Throws unless func_type is log or exp, in any case.
        UnaryFunctionWrapperCalc(const std::string& name,
                                 const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                                 const std::string& func_type);

        // Built from the name as passed, so "LOG" gives "unaryfunction_LOG" and "log" gives
        // "unaryfunction_log".
        std::string type() const override { return "unaryfunction_" + func_type_; }
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;

        const std::string& func_type() const { return func_type_; }

      private:
        // The function name exactly as given, not upper-cased.
        std::string func_type_;
        // Set by the constructor, so it is never null in a constructed object.
        QuantLib::ext::shared_ptr<IFunctionImpl> impl_;
    };

    // out[i] = log(source[i]).
    class LogUnaryFunctionImpl : public UnaryFunctionWrapperCalc::IFunctionImpl {
      public:
        void impl_calc(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                       QuantLib::Array& out) const override;
    };

    // out[i] = exp(source[i]).
    class ExpUnaryFunctionImpl : public UnaryFunctionWrapperCalc::IFunctionImpl {
      public:
        void impl_calc(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                       QuantLib::Array& out) const override;
    };

} // namespace scenariogenerator

#endif
