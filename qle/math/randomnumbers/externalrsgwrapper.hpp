// Random sequences supplied by the caller as a matrix of draws.
#ifndef kestrova_qle_math_randomnumbers_externalrsgwrapper_hpp
#define kestrova_qle_math_randomnumbers_externalrsgwrapper_hpp

#include <qle/math/randomnumbers/rsgwrapper.hpp>
#include <vector>

namespace QuantLib {

    //! Replays a caller-supplied table, one row per sequence.
    class ExternalRsgWrapper_2d : public IRsgWrapper {
      public:
        ExternalRsgWrapper_2d(long sampleNum, long dimension,
                              const std::vector<std::vector<Real>>& arr2d);
        void reset() override;
        //! the next sequence is row \p n of the table
        void seek(Size n) override;
        std::vector<Real> nextSequence() override;

      private:
        std::vector<std::vector<Real>> arr2d_;
        Size position_ = 0;
    };

} // namespace QuantLib

#endif
