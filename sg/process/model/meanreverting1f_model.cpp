/*
 * Implements the constant-parameter mean-reverting short rate. The constructor binds four
 * calibration arguments by reference, so the accessors always read the current parameters. The
 * volatility is the constant sigma parameter, the model's curve comes from its own bond prices,
 * and the analytic path is the Ornstein-Uhlenbeck mean of the short rate.
 */
#include <sg/process/model/meanreverting1f_model.hpp>

#include <ql/errors.hpp>

using QuantLib::Real;
using QuantLib::Size;
using QuantLib::Time;

namespace scenariogenerator {

    // OneFactorAffineModel(4) allocates four arguments, and the references bind to them in the
    // order r0, k, theta, sigma; base classes are built before members, so arguments_ already
    // exists here.
    MeanReverting1F_Model::MeanReverting1F_Model(const std::string& name,
                                                 const std::string& model_type)
        : IR_1FactorModel(name, model_type), QuantLib::OneFactorAffineModel(4), r0_(arguments_[0]),
          k_(arguments_[1]), theta_(arguments_[2]), sigma_(arguments_[3]) {}

    // The time argument is ignored because sigma is a constant parameter.
    Real MeanReverting1F_Model::sigma(Time) const { return volatility(); }

    QuantLib::ext::shared_ptr<QuantLib::OneFactorModel::ShortRateDynamics>
    MeanReverting1F_Model::dynamics() const {
        QL_FAIL("not implemented");
    }

    Real MeanReverting1F_Model::rate(Time) const { QL_FAIL("not implemeted"); }
    Real MeanReverting1F_Model::modelCapPrice() const { QL_FAIL("not implemeted"); }
    Real MeanReverting1F_Model::modelSwaptionPrice() const { QL_FAIL("not implemeted"); }

    QuantLib::ext::shared_ptr<QuantLib::YieldTermStructure>
    MeanReverting1F_Model::model_yieldcurve() const {
        return build_model_yieldcurve(*this);
    }

    void MeanReverting1F_Model::analytic_value(QuantLib::Array& out,
                                               const QuantLib::DatedTimeGrid& grid, int) const {
        // The parameters are read once, since they do not vary in time.
        const Real k = speed(), theta = longTerm(), x0 = r0();
        // The loop stops at the shorter of grid and out, leaving any extra entries of out as they
        // were. By the header's formula, k = 0.5, theta = 0.04, r0 = 0.02 and t = 1 give 0.6065 *
        // 0.02 + 0.3935 * 0.04 ≈ 0.0279.
        for (Size i = 0; i < grid.size() && i < out.size(); ++i)
            out[i] = ou_mean(x0, k, theta, grid[i]);
    }

} // namespace scenariogenerator
