// Random sequence generators built from their type, sub-type and transform names.
#ifndef kestrova_qle_factories_rsgfactory_hpp
#define kestrova_qle_factories_rsgfactory_hpp

#include <ql/shared_ptr.hpp>
#include <qle/math/randomnumbers/rsgwrapper.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    //! Builds every supported random sequence generator.
    /*! A seed of 0 is replaced by one drawn once from QuantLib's seed generator, and
        the generator reports the drawn seed, so that every run can be repeated from
        the seed it reports. */
    class RsgFactory {
      public:
        /*! Longest sequence a generator may produce (2^24 draws, 128 MiB a sequence): a
            daily grid over two hundred years carries two hundred factors within it. Larger
            dimensions are refused before anything of their size is allocated. */
        static constexpr long maxDimension = 1L << 24;

        static QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>
        rsg(long sampleNum, long dimension, long seed, long skip, bool isMomentMatching,
            const std::string& randomType, const std::string& subType,
            const std::string& randomTransformType);

        static QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>
        rsg(long sampleNum, long dimension, long seed, long skip, bool isMomentMatching,
            QuantLib::RandomType randomType, const std::string& subType,
            QuantLib::RandomTransformType randomTransformType);

        static QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>
        _pseudo_rsg(long sampleNum, long dimension, long seed, long skip, bool isMomentMatching,
                    const std::string& subType, QuantLib::RandomTransformType randomTransformType);
        static QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>
        _sobol_rsg(long sampleNum, long dimension, long seed, long skip, bool isMomentMatching,
                   const std::string& subType, QuantLib::RandomTransformType randomTransformType);
        static QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>
        _halton_rsg(long sampleNum, long dimension, long seed, long skip, bool isMomentMatching,
                    const std::string& subType, QuantLib::RandomTransformType randomTransformType);
        static QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>
        _faure_rsg(long sampleNum, long dimension, long seed, long skip, bool isMomentMatching,
                   const std::string& subType, QuantLib::RandomTransformType randomTransformType);

        static QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>
        latinhs_rsg(const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& baseRsg, long dimension,
                    const std::string& randomTransformType);

        static QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>
        external_rsg(long sampleNum, long dimension, const std::vector<std::vector<double>>& arr2d);
    };

} // namespace scenariogenerator

#endif
