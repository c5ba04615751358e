// The least-squares estimate of a continuation value on polynomials of the state variables,
// as a Longstaff-Schwartz exercise decision uses it.
#ifndef kestrova_qle_instruments_exerciseregression_hpp
#define kestrova_qle_instruments_exerciseregression_hpp

#include <ql/math/array.hpp>
#include <string>
#include <vector>

namespace QuantLib {

    /*! A continuation value regressed on every monomial of the state variables up to a total
        degree: "linear" (the constant and each variable: QuantLib's order-1 monomial basis,
        the constant first, then the variables last first), "quadratic" and "cubic" (every
        product of up to two or three variables, cross terms included: (d+1)(d+2)/2 and
        (d+1)(d+2)(d+3)/6 functions of d variables). The higher bases fit on the variables
        centred and scaled by their sample mean and standard deviation (the same functions,
        better conditioned); their coefficients are those of the scaled monomials, in graded
        order (constant, degree one, two, three; within a degree, lexicographic in the
        variables' indices). Fitting costs O(m p^2) for m samples and p functions; each
        estimate O(p). */
    class ExerciseRegression {
      public:
        //! the highest total degree
        enum Basis { Linear = 1, Quadratic = 2, Cubic = 3 };
        /*! "linear", "quadratic" or "cubic" (any case); else fails with "unknown regression
            basis - " + name, then the accepted names */
        static Basis basis(const std::string& name);
        static std::string name(Basis basis);

        ExerciseRegression(Basis basis, Size dimension);

        /*! fits y[s] on the variables x[j * stride + s] (j < dimension) over the samples s in
            [0, m); fails with "sample set is too small" when m is below the number of
            functions */
        void fit(const Real* x, Size stride, const Real* y, Size m);
        //! the fitted estimate at sample s of the same layout
        Real operator()(const Real* x, Size stride, Size s) const;
        /*! the fitted estimates at samples [first, last) into out[0, last - first), each the
            same bits as operator() gives, computed a variable (and a function) at a time */
        void estimates(const Real* x, Size stride, Size first, Size last, Real* out) const;

        Size size() const { return powers_.size(); }
        const Array& coefficients() const { return coefficients_; }

      private:
        Basis basis_;
        Size dimension_;
        // exponent of each variable, per function (higher bases)
        std::vector<std::vector<Size>> powers_;
        std::vector<Real> centre_, scale_;
        Array coefficients_;
        // the linear basis: each function's variable (dimension for the constant), its value
        // at 0 and its change along each variable
        std::vector<Size> linearTerms_;
        std::vector<Real> b0_, b1_;
        // the linear fit as alpha + beta . x
        Real alpha_ = 0.0;
        std::vector<Real> beta_;
    };

} // namespace QuantLib

#endif
