// The generic pricing engine with a guard that restores the evaluation date after a calculation.
#ifndef kestrova_qle_instruments_genericengineext_hpp
#define kestrova_qle_instruments_genericengineext_hpp

#include <map>
#include <ql/patterns/observable.hpp>
#include <ql/pricingengine.hpp>
#include <ql/settings.hpp>
#include <string>

namespace QuantLib {

    //! Puts QuantLib's evaluation date back as it was, whichever way the scope is left.
    class EvaluationDateGuard {
      public:
        EvaluationDateGuard() : saved_(Settings::instance().evaluationDate().value()) {}
        ~EvaluationDateGuard() { Settings::instance().evaluationDate() = saved_; }
        EvaluationDateGuard(const EvaluationDateGuard&) = delete;
        EvaluationDateGuard& operator=(const EvaluationDateGuard&) = delete;

      private:
        Date saved_;
    };

    /*! QuantLib's generic engine with a valuation at a later date: the engine moves its
        inputs to the target date (set_parameter), prices there with the evaluation date moved
        to it, and moves its inputs back (setback_parameter). Its own results are today's
        again afterwards.
    */
    template <class ArgumentsType, class ResultsType>
    class GenericEngineExt : public PricingEngine, public Observer {
      public:
        PricingEngine::arguments* getArguments() const override { return &arguments_; }
        const PricingEngine::results* getResults() const override { return &results_; }
        void reset() override { results_.reset(); }
        void update() override { notifyObservers(); }

        virtual void set_parameter(const Date&) {}
        virtual void setback_parameter(const Date&) {}

        /*! The results the engine gives at \p d, into \p r. Its inputs, the evaluation date and
            its own results are back as they were afterwards, also when the pricing fails.
        */
        virtual void calculate_targetdate(const Date& d, ResultsType& r) {
            const ResultsType today = results_;
            try {
                set_parameter(d);
                EvaluationDateGuard guard;
                Settings::instance().evaluationDate() = d;
                calculate();
                r = results_;
            } catch (...) {
                results_ = today;
                setback_parameter(d);
                throw;
            }
            results_ = today;
            setback_parameter(d);
        }

      protected:
        mutable ArgumentsType arguments_;
        mutable ResultsType results_;
        std::map<std::string, ResultsType> shock_results_;
    };

} // namespace QuantLib

#endif
