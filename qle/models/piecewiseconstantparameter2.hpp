// Piecewise-constant model parameters given by times or tenors, with fixed pieces.
#ifndef kestrova_qle_models_piecewiseconstantparameter2_hpp
#define kestrova_qle_models_piecewiseconstantparameter2_hpp

#include <ql/models/parameter.hpp>
#include <ql/time/calendar.hpp>
#include <ql/time/date.hpp>
#include <ql/time/daycounter.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    //! Parameters whose pillars can be re-measured and whose values can be fixed in calibration.
    /*! QuantLib's Parameter cannot carry the pillar times, the tenors they came from and the
        fixed flags, so they live in the implementation object, which copies of a parameter
        (such as a model's arguments) share. The static helpers read them from any Parameter
        and do nothing for parameters of other kinds. */
    class ParameterExt : public Parameter {
      public:
        class Impl : public Parameter::Impl {
          public:
            //! the pillar times; empty in the base
            virtual std::vector<Time> times() const { return {}; }
            //! replaces the pillar times; does nothing in the base
            virtual void resetTimes(const std::vector<Time>&) {}

            std::vector<std::string> tenors;
            std::vector<bool> fixed;
        };

        static std::vector<Time> times(const Parameter& p);
        static std::vector<std::string> tenors(const Parameter& p);
        static std::vector<bool> fixedParameters(const Parameter& p);
        /*! When the tenors and the pillar times are as many, each tenor becomes the year
            fraction of referenceDate advanced by it (ModifiedFollowing, no end of month). */
        static void resetTimes(const Parameter& p, const Date& referenceDate,
                               const Calendar& calendar, const DayCounter& dayCounter);

      protected:
        ParameterExt(Size size, const ext::shared_ptr<Impl>& impl, const Constraint& constraint)
            : Parameter(size, impl, constraint) {}
        static ext::shared_ptr<Impl> extension(const Parameter& p);
    };

    //! Piecewise-constant parameter with one pillar time per value.
    /*! v_i applies on (T_(i-1), T_i], v_0 on [0, T_0], and the last value extends without end
        (QuantLib's PiecewiseConstantParameter has one time fewer than values). */
    class PiecewiseConstantParameter2 : public ParameterExt {
      public:
        class Impl : public ParameterExt::Impl {
          public:
            explicit Impl(std::vector<Time> times) : times_(std::move(times)) {}
            Real value(const Array& params, Time t) const override;
            //! time average of the parameter over [0, t]
            Real avg(const Array& params, Time t) const;
            std::vector<Time> times() const override { return times_; }
            void resetTimes(const std::vector<Time>& times) override { times_ = times; }

          private:
            std::vector<Time> times_;
        };

        PiecewiseConstantParameter2(const std::vector<Time>& times, const std::vector<Real>& values,
                                    const std::vector<bool>& fixParameters = {});
        PiecewiseConstantParameter2(const std::vector<std::string>& tenors,
                                    const std::vector<Real>& values,
                                    const std::vector<bool>& fixParameters = {});

        Real avg(Time t) const;
    };

} // namespace QuantLib

#endif
