/*
 * Builds the correlated model set of a generation. The constructor checks the models and the
 * correlation matrix, takes a Cholesky factor at factor level, and hands every model the
 * correlation of all models' first factors through link_run. It must finish before set_timeGrid or
 * set_location_and_random is called. Both of those calls bump one counter shared by every model
 * set in the process, so a holder can tell whether shared models were set up again after its own
 * setup. values refills one mutable array, so each call overwrites the array the previous call
 * returned.
 */
#include <atomic>
#include <ql/errors.hpp>
#include <ql/math/matrixutilities/choleskydecomposition.hpp>
#include <qle/processes/gridprocess.hpp>
#include <qle/utilities/inputchecks.hpp>
#include <sg/evolver/esgmodel.hpp>

namespace scenariogenerator {

    using QuantLib::Matrix;
    using QuantLib::Size;

    namespace {
        // Shared by every EsgModel. It is atomic, so setups running at the same time do not lose
        // counts.
        std::atomic<unsigned long> setupCount{0};
    }

    unsigned long EsgModel::setup_count() { return setupCount.load(); }

    EsgModel::EsgModel(const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                       const Matrix& correlation, bool factorLevel)
        : models_(models), correlation_(correlation), modelNum_(models.size()) {
        QL_REQUIRE(!models_.empty(), "model is empty");
        for (Size i = 0; i < models_.size(); ++i)
            QL_REQUIRE(models_[i], "model " << i << " of the model set is null");
        QL_REQUIRE(correlation_.rows() == correlation_.columns(), "square matrix is required - "
                                                                      << correlation_.rows() << ", "
                                                                      << correlation_.columns());
        // A model-level matrix is widened to factor level before it is factored, so the Cholesky
        // factor has factor_size() rows in both branches.
        if (!factorLevel) {
            QL_REQUIRE(correlation_.rows() == modelNum_, "correlation matrix_size("
                                                             << correlation_.rows()
                                                             << ") must be same to model_size("
                                                             << modelNum_ << ")");
            // Only the lower triangle reaches the Cholesky factor: an asymmetric matrix or a
            // diagonal other than 1 would pass unnoticed and skew or scale the draws.
            QuantLib::requireCorrelationMatrix(correlation_, "correlation matrix");
            // With flexible set to false, a matrix that is not positive semidefinite makes the
            // decomposition fail instead of being approximated.
            choleskyCorrelation_ =
                QuantLib::CholeskyDecomposition(make_extended_by_factor_correlation(), false);
        } else {
            const Size f = factor_size();
            QL_REQUIRE(correlation_.rows() == f, "correlation matrix_size("
                                                     << correlation_.rows()
                                                     << ") must be same to total_factor_size(" << f
                                                     << ") in models");
            QuantLib::requireCorrelationMatrix(correlation_, "correlation matrix");
            choleskyCorrelation_ = QuantLib::CholeskyDecomposition(correlation_, false);
        }
        values_ = QuantLib::Array(modelNum_, 0.0);
        additionalValues_ = QuantLib::Array(modelNum_, 0.0);
        // the correlation of the models' first factors, whichever level it was given at
        Matrix first(modelNum_, modelNum_);
        // offset[i] is the index of model i's first factor. For example, models with 2, 1 and 3
        // factors get offsets 0, 2 and 3.
        std::vector<Size> offset(modelNum_, 0);
        for (Size i = 1; i < modelNum_; ++i)
            offset[i] = offset[i - 1] + models_[i - 1]->factors();
        for (Size j = 0; j < modelNum_; ++j)
            for (Size k = 0; k < modelNum_; ++k)
                first[j][k] = factorLevel ? correlation_[offset[j]][offset[k]] : correlation_[j][k];
        // Runs last, after the checks and the factorisation, so every model is linked to a set
        // that has already been validated.
        for (const auto& m : models_)
            m->link_run(models_, first);
    }

    Size EsgModel::factor_size() const {
        Size f = 0;
        for (const auto& m : models_)
            f += m->factors();
        return f;
    }

    const QuantLib::ext::shared_ptr<ProcessModel>& EsgModel::processModel(Size i) const {
        QL_REQUIRE(i < models_.size(), "model index(" << i << ") must be less than model_size("
                                                      << models_.size() << ")");
        return models_[i];
    }

    // Starts from the identity and writes each model pair at its first-factor positions. For
    // example, models with 2 and 1 factors and a correlation of 0.5 give a 3x3 identity with
    // m[0][2] = m[2][0] = 0.5, leaving factor 1 correlated with nothing.
    Matrix EsgModel::make_extended_by_factor_correlation() const {
        const Size f = factor_size();
        Matrix m(f, f, 0.0);
        for (Size i = 0; i < f; ++i)
            m[i][i] = 1.0;
        std::vector<Size> offset(models_.size(), 0);
        for (Size i = 1; i < models_.size(); ++i)
            offset[i] = offset[i - 1] + models_[i - 1]->factors();
        for (Size j = 0; j < models_.size(); ++j)
            for (Size k = 0; k < models_.size(); ++k)
                m[offset[j]][offset[k]] = correlation_[j][k];
        return m;
    }

    void EsgModel::set_timeGrid(const QuantLib::DatedTimeGrid& grid) const {
        // Counted even though the method is const, because the models behind the shared pointers
        // are changed.
        ++setupCount;
        for (const auto& m : models_) {
            m->set_timeGrid(grid);
            // processes of the system carry per-grid storage; QuantLib's own do not
            if (auto* p = dynamic_cast<QuantLib::GridProcessExt*>(m->process().get()))
                p->set_mutable_value_preset(grid);
        }
    }

    void EsgModel::set_location_and_random(const QuantLib::DatedTimeGrid& grid, Size seed) {
        ++setupCount;
        std::vector<QuantLib::ext::shared_ptr<QuantLib::StochasticProcess>> list;
        Size offset = 0;
        for (Size k = 0; k < models_.size(); ++k) {
            // Model k is given its index and its first-factor offset, the running sum of the
            // factors of the models before it. This is the same layout the Cholesky factor uses.
            models_[k]->process_list(list, k, offset);
            models_[k]->set_model_internal_random(grid, seed);
            offset += models_[k]->factors();
        }
    }

    // Returns the same member array on every call. The reference stays meaningful only until the
    // next call.
    const QuantLib::Array& EsgModel::values(const QuantLib::MultiPath& path, Size t) const {
        for (Size k = 0; k < models_.size(); ++k)
            values_[k] = models_[k]->value(path, t);
        return values_;
    }

} // namespace scenariogenerator
