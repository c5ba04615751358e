// Correlated multi-factor paths of a model set from one random sequence.
#ifndef kestrova_sg_evolver_multipathgenerator_hpp
#define kestrova_sg_evolver_multipathgenerator_hpp

#include <ql/math/matrix.hpp>
#include <ql/methods/montecarlo/multipath.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/math/randomnumbers/rsgwrapper.hpp>
#include <qle/time/timegrid.hpp>
#include <vector>

namespace scenariogenerator {

    class EsgModel;

    /*! Correlates a draw sequence stored factor by factor (draw (f, i) at f * n + i) with the
        lower-triangular matrix \p m: out(r, i) = sum over j <= r of m(r, j) * x(j, i), summed in
        increasing j. Factor 0 is copied, since the Cholesky factor of a correlation matrix has
        m(0, 0) = 1. A 1 x 1 matrix leaves \p out untouched; \p out must already hold
        x.size() values. */
    void convertToRndSequence2(const QuantLib::Matrix& m, const std::vector<QuantLib::Real>& x,
                               std::vector<QuantLib::Real>& out);

    //! Builds the multipath of one simulation from one draw sequence.
    /*! The multipath and the correlated-sequence buffer are allocated once and reused for every
        simulation, so a generation holds one simulation's paths at a time. */
    class MultiPathGeneratorPerformanceNoGSG {
      public:
        MultiPathGeneratorPerformanceNoGSG(QuantLib::ext::shared_ptr<EsgModel> model,
                                           const QuantLib::DatedTimeGrid& grid);

        //! draws the next sequence of \p rsg, correlates it and lets every model evolve its path
        const QuantLib::MultiPath& next_with_rng(QuantLib::IRsgWrapper& rsg);
        const QuantLib::MultiPath&
        next_with_rng(const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& rsg) {
            return next_with_rng(*rsg);
        }

        //! the draws the models saw in the last simulation (correlated with several models)
        const std::vector<QuantLib::Real>& last_sequence() const;

      private:
        QuantLib::ext::shared_ptr<EsgModel> model_;
        QuantLib::DatedTimeGrid grid_;
        QuantLib::MultiPath multipath_;
        std::vector<QuantLib::Real> buffer_;
        std::vector<QuantLib::Real> draws_;
    };

} // namespace scenariogenerator

#endif
