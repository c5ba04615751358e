// Piecewise zero curves bootstrapped on the scenario engine's interpolators.
#ifndef kestrova_qle_termstructures_yield_piecewiseyieldcurveext_hpp
#define kestrova_qle_termstructures_yield_piecewiseyieldcurveext_hpp

#include <algorithm>
#include <ql/math/interpolations/cubicinterpolation.hpp>
#include <ql/math/interpolations/loginterpolation.hpp>
#include <ql/patterns/lazyobject.hpp>
#include <ql/termstructures/iterativebootstrap.hpp>
#include <ql/termstructures/yield/bootstraptraits.hpp>
#include <qle/math/interpolations/extrapolation.hpp>
#include <qle/termstructures/yield/interpolatedzerocurveext.hpp>
#include <qle/utilities/interruption.hpp>
#include <type_traits>
#include <utility>
#include <vector>

namespace QuantLib {

    namespace detail {
        template <class I> struct logInterpolated : std::false_type {};
        template <> struct logInterpolated<LogLinear> : std::true_type {};
        template <> struct logInterpolated<LogCubic> : std::true_type {};
    } // namespace detail

    /*! QuantLib's zero-yield bootstrap traits over the system's interpolated zero curve. A
        log interpolation of zero rates takes positive rates only, so for those the solver's
        lower bound stays above zero instead of reaching down to minus the maximum rate.
    */
    struct ZeroYieldExt : ZeroYield {
        template <class Interpolator> struct curve {
            typedef InterpolatedZeroCurveExt<Interpolator> type;
        };

        template <class C>
        static Real minValueAfter(Size i, const C* c, bool validData, Size firstAliveHelper) {
            Real m = ZeroYield::minValueAfter(i, c, validData, firstAliveHelper);
            if (detail::logInterpolated<typename C::interpolator_type>::value)
                return std::max(m, 1.0e-8);
            return m;
        }

        // every pillar's solve starts from a guess: where a long bootstrap can stop
        template <class C>
        static Real guess(Size i, const C* c, bool validData, Size firstAliveHelper) {
            checkInterruption();
            return ZeroYield::guess(i, c, validData, firstAliveHelper);
        }
    };

    /*! QuantLib's piecewise yield curve over InterpolatedZeroCurveExt: the nodes are solved by
        the bootstrap, and the curve's extrapolation object (FlatForward unless another one was
        set) is fitted again to the nodes after every bootstrap.
    */
    template <class Traits, class Interpolator,
              template <class> class Bootstrap = IterativeBootstrap>
    class PiecewiseYieldCurveExt : public Traits::template curve<Interpolator>::type,
                                   public LazyObject {
      private:
        typedef typename Traits::template curve<Interpolator>::type base_curve;
        typedef PiecewiseYieldCurveExt<Traits, Interpolator, Bootstrap> this_curve;

      public:
        typedef Traits traits_type;
        typedef Interpolator interpolator_type;
        typedef Bootstrap<this_curve> bootstrap_type;

        PiecewiseYieldCurveExt(const Date& referenceDate,
                               std::vector<ext::shared_ptr<typename Traits::helper>> instruments,
                               const DayCounter& dayCounter, Real accuracy = 1.0e-12,
                               const Interpolator& i = Interpolator(),
                               bootstrap_type bootstrap = bootstrap_type())
            : base_curve(referenceDate, dayCounter, {}, {}, i),
              instruments_(std::move(instruments)), accuracy_(accuracy),
              bootstrap_(std::move(bootstrap)) {
            bootstrap_.setup(this);
        }

        Date maxDate() const override {
            calculate();
            return base_curve::maxDate();
        }
        // Read by every discount factor the solver asks for: the year fraction is taken once
        // per maximum date instead of at each call.
        Time maxTime() const override {
            calculate();
            const Date d = base_curve::maxDate();
            if (d != maxTimeDate_ || this->referenceDate() != maxTimeReference_) {
                maxTime_ = this->timeFromReference(d);
                maxTimeDate_ = d;
                maxTimeReference_ = this->referenceDate();
            }
            return maxTime_;
        }
        const std::vector<Time>& times() const {
            calculate();
            return base_curve::times();
        }
        const std::vector<Date>& dates() const {
            calculate();
            return base_curve::dates();
        }
        const std::vector<Real>& data() const {
            calculate();
            return base_curve::data();
        }
        ext::shared_ptr<Extrapolation> extrapolation() const override {
            calculate();
            return base_curve::extrapolation();
        }
        void set_extrapolation(const ext::shared_ptr<Extrapolation>& e) override {
            calculate();
            base_curve::set_extrapolation(e);
        }
        void update() override {
            LazyObject::update();
            if (this->moving_)
                this->updated_ = false;
        }

      private:
        void performCalculations() const override {
            bootstrap_.calculate();
            auto* self = const_cast<this_curve*>(this);
            self->fitExtrapolation(this->extrapolation_
                                       ? this->extrapolation_
                                       : ext::make_shared<FlatForwardExtrapolation>());
        }
        DiscountFactor discountImpl(Time t) const override {
            calculate();
            return base_curve::discountImpl(t);
        }

        std::vector<ext::shared_ptr<typename Traits::helper>> instruments_;
        Real accuracy_;
        mutable Date maxTimeDate_, maxTimeReference_;
        mutable Time maxTime_ = 0.0;

        friend class Bootstrap<this_curve>;
        friend class BootstrapError<this_curve>;
        Bootstrap<this_curve> bootstrap_;
    };

} // namespace QuantLib

#endif
