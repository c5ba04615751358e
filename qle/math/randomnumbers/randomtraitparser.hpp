// Parsing of random generator, transform and Sobol direction-integer names.
#ifndef kestrova_qle_math_randomnumbers_randomtraitparser_hpp
#define kestrova_qle_math_randomnumbers_randomtraitparser_hpp

#include <ql/math/randomnumbers/sobolrsg.hpp>
#include <qle/math/randomnumbers/rsgwrapper.hpp>
#include <string>

namespace QuantLib {

    //! Names of the generator kinds, transforms and engines, in both directions.
    /*! Parsing is case-insensitive. */
    class RandomTraitParser {
      public:
        static RandomType random_parse(const std::string& name);
        static RandomTransformType transform_parse(const std::string& name);
        static CrudeRandomType crude_parse(const std::string& name);

        static std::string random_to_string(int type);
        static std::string transform_to_string(int type);
        static std::string crude_to_string(int type);
    };

    class SobolDirectionIntegersParser {
      public:
        static SobolRsg::DirectionIntegers parse(const std::string& name);
    };

    class Convert {
      public:
        static SobolRsg::DirectionIntegers stringToSobolDI(const std::string& name);
    };

} // namespace QuantLib

#endif
