/*
 * Translates between names and the generator enums. Each parse function upper-cases its input and
 * compares it against fixed spellings, so matching ignores case. An unknown name throws, quoting
 * the caller's original text and listing the accepted names. The to_string functions take a plain
 * int, so any value without a case yields "unknown" instead of failing. Sobol direction-integer
 * names are parsed the same way, and Convert simply forwards to that parser.
 */
#include <qle/math/randomnumbers/randomtraitparser.hpp>

#include <boost/algorithm/string/case_conv.hpp>
#include <ql/errors.hpp>

namespace QuantLib {

    RandomType RandomTraitParser::random_parse(const std::string& name) {
        const std::string s = boost::algorithm::to_upper_copy(name);
        if (s == "SOBOL")
            return Sobol;
        // Two spellings map to Pseudo, so random_to_string cannot recover which one was given.
        if (s == "CRUDE" || s == "PSEUDO")
            return Pseudo;
        if (s == "HALTON")
            return Halton;
        if (s == "FAURE")
            return Faure;
        // The message echoes name as passed, not the upper-cased copy used for matching.
        QL_FAIL("unknown randomtype : " << name << "\n"
                                        << "available - pseudo, sobol, halton, faure");
    }

    RandomTransformType RandomTraitParser::transform_parse(const std::string& name) {
        const std::string s = boost::algorithm::to_upper_copy(name);
        if (s == "UNIFORM")
            return Uniform;
        if (s == "BOXMULLERNORMAL")
            return BoxMullerNormal;
        if (s == "CENTRALLIMITNORMAL")
            return CentralLimitNormal;
        if (s == "INVNORMAL")
            return InvNormal;
        // This spelling matches the enumerator and transform_to_string, so a name produced by
        // transform_to_string parses back to the same value.
        if (s == "POSSION")
            return Possion;
        if (s == "STUDENTT")
            return StudentT;
        QL_FAIL("unknown random transform type : "
                << name << "\n"
                << "available - uniform, boxmullernormal, centrallimitnormal, invnormal, "
                   "possion, studentt");
    }

    CrudeRandomType RandomTraitParser::crude_parse(const std::string& name) {
        const std::string s = boost::algorithm::to_upper_copy(name);
        if (s == "MERSENNETWISTER")
            return MersenneTwister;
        if (s == "KNUTH")
            return Knuth;
        if (s == "RANLUX3")
            return Ranlux3;
        if (s == "RANLUX4")
            return Ranlux4;
        if (s == "LECUYER")
            return Lecuyer;
        QL_FAIL("unknown psuedo randomtype : "
                << name << "\n"
                << "available - mersennetwister, knuth, ranlux3, ranlux4, lecuyer");
    }

    // The int parameter lets values outside RandomType reach the switch; for example 7 gives
    // "unknown".
    std::string RandomTraitParser::random_to_string(int type) {
        switch (type) {
        case Sobol:
            return "Sobol";
        case Pseudo:
        // Printing 4 as "Pseudo" means random_parse of the result returns Pseudo (1), not 4.
        case 4: // legacy alias of Pseudo
            return "Pseudo";
        case Halton:
            return "Halton";
        case Faure:
            return "Faure";
        default:
            return "unknown";
        }
    }

    // External (6) has no case and prints "unknown", and transform_parse accepts no name for it.
    std::string RandomTraitParser::transform_to_string(int type) {
        switch (type) {
        case Uniform:
            return "Uniform";
        case BoxMullerNormal:
            return "BoxMullerNormal";
        case CentralLimitNormal:
            return "CentralLimitNormal";
        case InvNormal:
            return "InvNormal";
        case Possion:
            return "Possion";
        case StudentT:
            return "StudentT";
        default:
            return "unknown";
        }
    }

    // Values 0 to 4 cover every CrudeRandomType enumerator; any other value gives "unknown".
    std::string RandomTraitParser::crude_to_string(int type) {
        switch (type) {
        case MersenneTwister:
            return "MersenneTwister";
        case Knuth:
            return "Knuth";
        case Ranlux3:
            return "Ranlux3";
        case Ranlux4:
            return "Ranlux4";
        case Lecuyer:
            return "Lecuyer";
        default:
            return "unknown";
        }
    }

    // All ten accepted names are the enumerator names upper-cased; any other name throws, listing
    // them in lower case.
    SobolRsg::DirectionIntegers SobolDirectionIntegersParser::parse(const std::string& name) {
        const std::string s = boost::algorithm::to_upper_copy(name);
        if (s == "UNIT")
            return SobolRsg::Unit;
        if (s == "JAECKEL")
            return SobolRsg::Jaeckel;
        if (s == "SOBOLLEVITAN")
            return SobolRsg::SobolLevitan;
        if (s == "SOBOLLEVITANLEMIEUX")
            return SobolRsg::SobolLevitanLemieux;
        if (s == "JOEKUOD5")
            return SobolRsg::JoeKuoD5;
        if (s == "JOEKUOD6")
            return SobolRsg::JoeKuoD6;
        if (s == "JOEKUOD7")
            return SobolRsg::JoeKuoD7;
        if (s == "KUO")
            return SobolRsg::Kuo;
        if (s == "KUO2")
            return SobolRsg::Kuo2;
        if (s == "KUO3")
            return SobolRsg::Kuo3;
        QL_FAIL("unknown sobol directionInteger type : "
                << name << "\n"
                << "available - unit, jaeckel, sobollevitan, sobollevitanlemieux, joekuod5, "
                   "joekuod6, joekuod7, kuo, kuo2, kuo3");
    }

    // Delegates unchanged, so it fails on exactly the same names as
    // SobolDirectionIntegersParser::parse.
    SobolRsg::DirectionIntegers Convert::stringToSobolDI(const std::string& name) {
        return SobolDirectionIntegersParser::parse(name);
    }

} // namespace QuantLib
