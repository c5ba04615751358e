// The interface of two-factor affine short-rate models used by their swaption engines.
#ifndef kestrova_qle_models_twofactoraffinemodel_hpp
#define kestrova_qle_models_twofactoraffinemodel_hpp

#include <ql/errors.hpp>
#include <ql/instruments/swaption.hpp>
#include <ql/models/model.hpp>
#include <ql/models/shortrate/twofactormodel.hpp>

namespace QuantLib {

    //! Two-factor models with closed-form bond prices P(t, T | x, y).
    /*! The two-factor counterpart of QuantLib's OneFactorAffineModel: a model gives the bond
        price from the two state values and is then an AffineModel that QuantLib's calibration
        helpers and engines can use. */
    class TwoFactorAffineModel : public TwoFactorModel, public AffineModel {
      public:
        explicit TwoFactorAffineModel(Size nArguments) : TwoFactorModel(nArguments) {}

        Real discountBond(Time now, Time maturity, Array factors) const override {
            QL_REQUIRE(factors.size() == 2,
                       "two factors model needs two inputs to compute discount bond");
            return discountBond(now, maturity, factors[0], factors[1]);
        }
        //! the bond price at \p now for the state (x, y)
        virtual Real discountBond(Time now, Time maturity, Real x, Real y) const = 0;
        /*! the European swaption of \p arguments at the strike \p fixedRate, integrating
            over the first factor on \p range standard deviations in \p intervals pieces;
            with both Null, integrating to convergence */
        virtual Real swaption(const Swaption::arguments& arguments, Rate fixedRate, Real range,
                              Size intervals) const = 0;
    };

} // namespace QuantLib

#endif
