/*
 * Builds arithmetic between calculations, and between a calculation and a constant. Each free
 * operator checks its calculation operands for null and composes a name from the operand names and
 * any constant. It then wraps the operands in a wrapper calc, whose calculate_path combines the
 * source arrays point by point into out over out.size() points. Unary plus makes an identity
 * wrapper that forwards its path and descriptors to the source, and unary minus is multiplication
 * by -1. A constant on the left reuses the same class for + and *, and needs a reverse class only
 * for - and /.
 */
#include <sg/calculations/operatorcalcs.hpp>

#include <cstdio>
#include <ql/errors.hpp>
#include <ql/shared_ptr.hpp>

namespace scenariogenerator {

    namespace {

        // Formats with "%f", so the text has six decimals and no exponent: 0.5 becomes "0.500000"
        // and -1 becomes "-1.000000". snprintf never writes past the buffer and always terminates
        // it, cutting any longer text.
        std::string number_text(QuantLib::Real v) {
            char buffer[512];
            std::snprintf(buffer, sizeof(buffer), "%f", v);
            return buffer;
        }

        // Throws a QuantLib::Error before any name() call on a null pointer. It returns its
        // argument, so the check sits inline in the name expressions below. Only calculation
        // operands go through it; the constant v needs no check.
        const QuantLib::ext::shared_ptr<ProcessValue>&
        operand(const QuantLib::ext::shared_ptr<ProcessValue>& pv) {
            QL_REQUIRE(pv, "operand of a calculation operator is null");
            return pv;
        }

    } // namespace

    IdentityWrapperCalc::IdentityWrapperCalc(const std::string& name,
                                             const QuantLib::ext::shared_ptr<ProcessValue>& pv)
        : UnaryWrapperCalc(name, pv) {}

    // Returns a reference to the source's own array, not a private copy, so readers see whatever
    // the source last filled in.
    const QuantLib::Array& IdentityWrapperCalc::current_path_arr() const {
        return base_pv()->current_path_arr();
    }

    std::string IdentityWrapperCalc::model_type() const { return base_pv()->model_type(); }

    std::string IdentityWrapperCalc::source_name() const { return base_pv()->source_name(); }

    // Forwards the source's type, whereas every arithmetic wrapper below reports a fixed string;
    // an identity of an "addition" calc therefore also reports "addition".
    std::string IdentityWrapperCalc::type() const { return base_pv()->type(); }

    // The simulated path is the source's own array, so nothing is copied per simulation.
    void IdentityWrapperCalc::calc_addi_arr(const QuantLib::DatedTimeGrid&) {}

    // Caller-supplied and analytic paths still pass through, so that they are the source's.
    void IdentityWrapperCalc::calculate_path(const QuantLib::Array& x,
                                             const QuantLib::DatedTimeGrid&,
                                             QuantLib::Array& out) const {
        // Copies point by point over out.size() points. x is indexed at the same positions, so it
        // must hold at least as many points as out.
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = x[i];
    }

    // Both sources are read at each index of out, so each must be at least as long as out. No
    // binary operation here uses the grid.
    void AdditionWrapperCalc::calculate_path(const QuantLib::Array& x1, const QuantLib::Array& x2,
                                             const QuantLib::DatedTimeGrid&,
                                             QuantLib::Array& out) const {
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = x1[i] + x2[i];
    }

    void SubtractionWrapperCalc::calculate_path(const QuantLib::Array& x1,
                                                const QuantLib::Array& x2,
                                                const QuantLib::DatedTimeGrid&,
                                                QuantLib::Array& out) const {
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = x1[i] - x2[i];
    }

    void MultiplicationWrapperCalc::calculate_path(const QuantLib::Array& x1,
                                                   const QuantLib::Array& x2,
                                                   const QuantLib::DatedTimeGrid&,
                                                   QuantLib::Array& out) const {
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = x1[i] * x2[i];
    }

    // Follows IEEE division: a zero point in x2 gives an infinite point, or NaN where x1 is also
    // zero, e.g. 1/0 = inf and 0/0 = NaN.
    void DivisionWrapperCalc::calculate_path(const QuantLib::Array& x1, const QuantLib::Array& x2,
                                             const QuantLib::DatedTimeGrid&,
                                             QuantLib::Array& out) const {
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = x1[i] / x2[i];
    }

    // Stores the constant once. Each subclass's calculate_path reads v_ for every point of every
    // path, and nothing changes it after construction.
    ConstUnderlyingWrapperCalc::ConstUnderlyingWrapperCalc(
        const std::string& name, const QuantLib::ext::shared_ptr<ProcessValue>& pv,
        QuantLib::Real v)
        : UnaryWrapperCalc(name, pv), v_(v) {}

    void AdditionConstUnderlyingWrapperCalc::calculate_path(const QuantLib::Array& x,
                                                            const QuantLib::DatedTimeGrid&,
                                                            QuantLib::Array& out) const {
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = x[i] + v_;
    }

    void SubtractionConstUnderlyingWrapperCalc::calculate_path(const QuantLib::Array& x,
                                                               const QuantLib::DatedTimeGrid&,
                                                               QuantLib::Array& out) const {
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = x[i] - v_;
    }

    // Reverse form for a constant on the left: with v_ = 2 and x = [0.5, 3], out becomes [1.5,
    // -1].
    void SubtractionConstReverseUnderlyingWrapperCalc::calculate_path(
        const QuantLib::Array& x, const QuantLib::DatedTimeGrid&, QuantLib::Array& out) const {
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = v_ - x[i];
    }

    void MultiplicationConstUnderlyingWrapperCalc::calculate_path(const QuantLib::Array& x,
                                                                  const QuantLib::DatedTimeGrid&,
                                                                  QuantLib::Array& out) const {
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = x[i] * v_;
    }

    void DivisionConstUnderlyingWrapperCalc::calculate_path(const QuantLib::Array& x,
                                                            const QuantLib::DatedTimeGrid&,
                                                            QuantLib::Array& out) const {
        // With v_ = 4 and x = [2, 6], out is [0.5, 1.5]; v_ = 0 gives infinite or NaN points under
        // IEEE division.
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = x[i] / v_;
    }

    void DivisionConstReverseUnderlyingWrapperCalc::calculate_path(const QuantLib::Array& x,
                                                                   const QuantLib::DatedTimeGrid&,
                                                                   QuantLib::Array& out) const {
        // A zero point in x gives an infinite point: v_ = 1 and x = [2, 0] give [0.5, inf].
        for (QuantLib::Size i = 0; i < out.size(); ++i)
            out[i] = v_ / x[i];
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator+(const QuantLib::ext::shared_ptr<ProcessValue>& a) {
        // Named "(+1)*" plus the operand name, e.g. "(+1)*r", but it computes no product: the
        // identity wrapper passes the source through.
        return QuantLib::ext::make_shared<IdentityWrapperCalc>("(+1)*" + operand(a)->name(), a);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator-(const QuantLib::ext::shared_ptr<ProcessValue>& a) {
        // Negation is multiplication by the constant -1.0. The result therefore reports type
        // "multiplication", and for an operand named r the name reads "(-1)*r".
        return QuantLib::ext::make_shared<MultiplicationConstUnderlyingWrapperCalc>(
            "(-1)*" + operand(a)->name(), a, -1.0);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator+(const QuantLib::ext::shared_ptr<ProcessValue>& a,
              const QuantLib::ext::shared_ptr<ProcessValue>& b) {
        // Names join the operand names with the operator sign, so a and b give "a+b". Both
        // operands are checked before either name is read.
        return QuantLib::ext::make_shared<AdditionWrapperCalc>(
            operand(a)->name() + "+" + operand(b)->name(), a, b);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator-(const QuantLib::ext::shared_ptr<ProcessValue>& a,
              const QuantLib::ext::shared_ptr<ProcessValue>& b) {
        return QuantLib::ext::make_shared<SubtractionWrapperCalc>(
            operand(a)->name() + "-" + operand(b)->name(), a, b);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator*(const QuantLib::ext::shared_ptr<ProcessValue>& a,
              const QuantLib::ext::shared_ptr<ProcessValue>& b) {
        return QuantLib::ext::make_shared<MultiplicationWrapperCalc>(
            operand(a)->name() + "*" + operand(b)->name(), a, b);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator/(const QuantLib::ext::shared_ptr<ProcessValue>& a,
              const QuantLib::ext::shared_ptr<ProcessValue>& b) {
        return QuantLib::ext::make_shared<DivisionWrapperCalc>(
            operand(a)->name() + "/" + operand(b)->name(), a, b);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator+(const QuantLib::ext::shared_ptr<ProcessValue>& a, QuantLib::Real v) {
        // The constant is printed by number_text, so r + 0.5 is named "r+0.500000".
        return QuantLib::ext::make_shared<AdditionConstUnderlyingWrapperCalc>(
            operand(a)->name() + "+" + number_text(v), a, v);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator-(const QuantLib::ext::shared_ptr<ProcessValue>& a, QuantLib::Real v) {
        return QuantLib::ext::make_shared<SubtractionConstUnderlyingWrapperCalc>(
            operand(a)->name() + "-" + number_text(v), a, v);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator*(const QuantLib::ext::shared_ptr<ProcessValue>& a, QuantLib::Real v) {
        return QuantLib::ext::make_shared<MultiplicationConstUnderlyingWrapperCalc>(
            operand(a)->name() + "*" + number_text(v), a, v);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator/(const QuantLib::ext::shared_ptr<ProcessValue>& a, QuantLib::Real v) {
        return QuantLib::ext::make_shared<DivisionConstUnderlyingWrapperCalc>(
            operand(a)->name() + "/" + number_text(v), a, v);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator+(QuantLib::Real v, const QuantLib::ext::shared_ptr<ProcessValue>& a) {
        // Addition commutes, so v + a reuses the a + v class and only the name order differs: 0.5
        // + r is named "0.500000+r".
        return QuantLib::ext::make_shared<AdditionConstUnderlyingWrapperCalc>(
            number_text(v) + "+" + operand(a)->name(), a, v);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator-(QuantLib::Real v, const QuantLib::ext::shared_ptr<ProcessValue>& a) {
        // Subtraction does not commute, so v - a needs the reverse class, which computes v_ - x
        // rather than x - v_.
        return QuantLib::ext::make_shared<SubtractionConstReverseUnderlyingWrapperCalc>(
            number_text(v) + "-" + operand(a)->name(), a, v);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator*(QuantLib::Real v, const QuantLib::ext::shared_ptr<ProcessValue>& a) {
        // As with addition, v * a reuses the a * v class and only the name order differs.
        return QuantLib::ext::make_shared<MultiplicationConstUnderlyingWrapperCalc>(
            number_text(v) + "*" + operand(a)->name(), a, v);
    }

    QuantLib::ext::shared_ptr<ProcessValue>
    operator/(QuantLib::Real v, const QuantLib::ext::shared_ptr<ProcessValue>& a) {
        // v / a needs the reverse class, which computes v_ / x; e.g. 1 / r turns a point r = 0.04
        // into 25.
        return QuantLib::ext::make_shared<DivisionConstReverseUnderlyingWrapperCalc>(
            number_text(v) + "/" + operand(a)->name(), a, v);
    }

} // namespace scenariogenerator
