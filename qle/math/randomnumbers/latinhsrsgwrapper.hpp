// Latin hypercube sequence generators.
#ifndef kestrova_qle_math_randomnumbers_latinhsrsgwrapper_hpp
#define kestrova_qle_math_randomnumbers_latinhsrsgwrapper_hpp

#include <ql/math/distributions/normaldistribution.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/math/randomnumbers/rsgwrapper.hpp>
#include <vector>

namespace QuantLib {

    //! Latin-hypercube stratification of the positions of a uniform base generator.
    /*! Within each block of base-dimension positions every stratum [k/b, (k+1)/b)
        receives exactly one value. The shuffles use the C library's rand(), which is
        never seeded here. */
    class RsgLatinHsWrapper : public IRsgWrapper {
      public:
        void reset() override;
        //! refused: the shuffles depend on every other user of rand() in the process
        void seek(Size n) override;

      protected:
        RsgLatinHsWrapper(const QuantLib::ext::shared_ptr<IRsgWrapper>& baseRsg, long dimension,
                          RandomTransformType transform);
        void shuffle();
        //! maps the base's uniforms in place to stratified values of the transform
        void stratify(std::vector<Real>& u) const;

        QuantLib::ext::shared_ptr<IRsgWrapper> baseRsgWrapper_;
        std::vector<Real> permutation_;
        InverseCumulativeNormal invNormal_;
    };

    //! Output dimension equal to the base's.
    class RsgLatinHsWrapper_Type1 : public RsgLatinHsWrapper {
      public:
        RsgLatinHsWrapper_Type1(const QuantLib::ext::shared_ptr<IRsgWrapper>& baseRsg,
                                long dimension, RandomTransformType transform);
        std::vector<Real> nextSequence() override;
    };

    //! Output dimension a whole multiple of the base's: one fresh base sequence and
    //! one fresh shuffle per block.
    class RsgLatinHsWrapper_Type2 : public RsgLatinHsWrapper {
      public:
        RsgLatinHsWrapper_Type2(const QuantLib::ext::shared_ptr<IRsgWrapper>& baseRsg,
                                long dimension, RandomTransformType transform);
        std::vector<Real> nextSequence() override;
    };

} // namespace QuantLib

#endif
