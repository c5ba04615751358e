/*
 * Builds one simulation's multipath from one random sequence. next_with_rng draws the sequence and
 * checks its length against factor count times grid steps. With several models it correlates the
 * factors through the model set's Cholesky factor into a reused buffer, and each process model
 * then evolves its path into the shared multipath. last_sequence returns whichever sequence the
 * models were given.
 */
#include <ql/errors.hpp>
#include <sg/evolver/esgmodel.hpp>
#include <sg/evolver/multipathgenerator.hpp>

namespace scenariogenerator {

    using QuantLib::Matrix;
    using QuantLib::Real;
    using QuantLib::Size;

    // Example: rows = 2, n = 3, x = [a0 a1 a2 b0 b1 b2]. Then out[0..2] = a, and out[3..5] =
    // m[1][0] * a + m[1][1] * b. A single row returns before out is checked or written.
    void convertToRndSequence2(const Matrix& m, const std::vector<Real>& x,
                               std::vector<Real>& out) {
        QL_REQUIRE(!x.empty(), "sequence is empty");
        const Size rows = m.rows();
        QL_REQUIRE(rows > 0 && x.size() % rows == 0,
                   "matrix dim does not match to randSequence size");
        if (rows == 1)
            return;
        QL_REQUIRE(m.columns() >= rows, "matrix dim does not match to randSequence size");
        QL_REQUIRE(out.size() == x.size(), "output size(" << out.size()
                                                          << ") must be same to sequence size("
                                                          << x.size() << ")");
        // n is the number of draws per factor.
        const Size n = x.size() / rows;
        const Real* xs = x.data();
        Real* ys = out.data();
        std::copy(xs, xs + n, ys);
        for (Size r = 1; r < rows; ++r) {
            Real* y = ys + r * n;
            const Real l0 = m[r][0];
            for (Size i = 0; i < n; ++i)
                y[i] = l0 * xs[i];
            for (Size j = 1; j <= r; ++j) {
                const Real l = m[r][j];
                // the upper triangle is zero for a Cholesky factor; skipping it saves work
                // without changing any sum
                if (l == 0.0)
                    continue;
                const Real* xj = xs + j * n;
                for (Size i = 0; i < n; ++i)
                    y[i] += l * xj[i];
            }
        }
    }

    // The buffer holds one draw per factor per grid step. For example, 3 factors on a 13-point
    // grid give 36 values.
    MultiPathGeneratorPerformanceNoGSG::MultiPathGeneratorPerformanceNoGSG(
        QuantLib::ext::shared_ptr<EsgModel> model, const QuantLib::DatedTimeGrid& grid)
        : model_(std::move(model)), grid_(grid), multipath_(model_->size(), grid),
          buffer_(model_->factor_size() * (grid.size() - 1), 0.0) {}

    const QuantLib::MultiPath&
    MultiPathGeneratorPerformanceNoGSG::next_with_rng(QuantLib::IRsgWrapper& rsg) {
        // The drawn sequence is kept so last_sequence can return it when a single model is
        // simulated.
        draws_ = rsg.nextSequence();
        const Size nModels = model_->size();
        QL_REQUIRE(draws_.size() == buffer_.size(),
                   "rsg sequence size(" << draws_.size() << ") must be same to (timegrid size - 1) "
                                        << "* total factor_size(" << buffer_.size() << ")");
        // a one-point grid has no step to draw for, hence nothing to correlate
        if (nModels == 1 || draws_.empty()) {
            model_->processModel(0)->evolve_all(grid_, draws_, 1, multipath_);
        } else {
            // The correlated buffer is passed to every model in turn, with the model count.
            convertToRndSequence2(model_->cholesky_correlation(), draws_, buffer_);
            for (Size k = 0; k < nModels; ++k)
                model_->processModel(k)->evolve_all(grid_, buffer_, nModels, multipath_);
        }
        return multipath_;
    }

    const std::vector<Real>& MultiPathGeneratorPerformanceNoGSG::last_sequence() const {
        return model_->size() == 1 ? draws_ : buffer_;
    }

} // namespace scenariogenerator
