// Processes that evolve on a fixed time grid with per-step values computed once.
#ifndef kestrova_qle_processes_gridprocess_hpp
#define kestrova_qle_processes_gridprocess_hpp

#include <ql/math/array.hpp>
#include <ql/stochasticprocess.hpp>
#include <ql/timegrid.hpp>
#include <vector>

namespace QuantLib {

    //! Grid-step awareness shared by the system's stochastic processes.
    /*! The indexed evolve records which grid point a step ends on, so drifts can read values
        precomputed on the grid by index; set_mutable_value_preset sizes diagnostic storage
        before a generation. The debug accessors never feed a step.
    */
    class GridProcessExt {
      public:
        virtual ~GridProcessExt() = default;

        //! index of the grid point at the end of the step being evolved
        Size step_index() const { return step_index_; }

        //! sizes the diagnostic arrays to one zero per grid point (and one array per factor)
        virtual void set_mutable_value_preset(const TimeGrid& grid);

        virtual Real debug_expectation(Size factor, Size t) const { return 0.0; }
        virtual Real debug_stdDeviation(Size factor, Size t) const { return 0.0; }
        virtual Real debug_drift(Size factor, Size t) const { return 0.0; }
        virtual Real debug_sigma(Size factor, Size t) const { return 0.0; }
        //! the stored draw of a factor at a grid point
        virtual Real debug_random(Size factor, Size t) const;
        //! stores the draw of a factor for the step ending at grid point t, if sized
        void store_random(Size factor, Size t, Real dw) const {
            if (factor < debugRandom_.size() && t < debugRandom_[factor].size())
                debugRandom_[factor][t] = dw;
        }

      protected:
        explicit GridProcessExt(Size factors = 1) : factors_(factors) {}
        mutable Size step_index_ = 0;
        Size factors_;
        mutable Array debugArray1_, debugArray2_;
        mutable std::vector<Array> debugRandom_;
    };

    //! One-dimensional process with the grid extensions.
    /*! A derived process that overrides the four-argument evolve should add
        `using StochasticProcess1DExt::evolve;` to keep the indexed form visible.
    */
    class StochasticProcess1DExt : public StochasticProcess1D, public GridProcessExt {
      public:
        Real evolve(Time t0, Real x0, Time dt, Real dw) const override {
            return StochasticProcess1D::evolve(t0, x0, dt, dw);
        }
        //! sets the step index, then evolves exactly as the four-argument form
        Real evolve(Time t0, Real x0, Time dt, Real dw, Size index) const {
            step_index_ = index;
            preValue_ = evolve(t0, x0, dt, dw);
            return preValue_;
        }
        //! result of the last indexed evolve
        Real preValue() const { return preValue_; }

      protected:
        StochasticProcess1DExt() = default;
        explicit StochasticProcess1DExt(ext::shared_ptr<discretization> d)
            : StochasticProcess1D(std::move(d)) {}
        mutable Real preValue_ = 0.0;
    };

    //! Multi-dimensional process with the grid extensions.
    class StochasticProcessExt : public StochasticProcess, public GridProcessExt {
      public:
        using StochasticProcess::evolve;
        //! sets the step index, then evolves exactly as the four-argument form
        Array evolve(Time t0, const Array& x0, Time dt, const Array& dw, Size index) const {
            step_index_ = index;
            return evolve(t0, x0, dt, dw);
        }

      protected:
        explicit StochasticProcessExt(Size factors) : GridProcessExt(factors) {}
        StochasticProcessExt(ext::shared_ptr<discretization> d, Size factors)
            : StochasticProcess(std::move(d)), GridProcessExt(factors) {}
    };

} // namespace QuantLib

#endif
