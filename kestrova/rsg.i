#ifndef kestrova_rsg_i
#define kestrova_rsg_i

%include "common.i"
%include "vectors.i"

%{
#include <qle/factories/rsgfactory.hpp>
#include <qle/math/randomnumbers/rsgwrapper.hpp>
%}

%shared_ptr(QuantLib::IRsgWrapper)

// A generator handed over by reference must exist.
%typemap(check) const boost::shared_ptr<QuantLib::IRsgWrapper>& {
    if (!$1 || !*$1)
        %argument_nullref("$1_type", $symname, $argnum);
}

// type() is the generator's own name for its kind, as the module has always called it.
%warnfilter(321) QuantLib::IRsgWrapper::type;
// Seed and moment matching are answered by the generators that take them (core_Rsg).
%rename(_seed) QuantLib::IRsgWrapper::seed;
%feature("docstring") QuantLib::IRsgWrapper::seek "seek(n): positions the generator at sequence n after the skipped ones, so that the next nextSequence() returns what the (n+1)-th after reset() returns. The Latin-hypercube generator refuses.";
%rename(_isMomentMatching) QuantLib::IRsgWrapper::isMomentMatching;

namespace QuantLib {

    %feature("docstring") IRsgWrapper "A random sequence generator: the base of core_Rsg, core_RsgExternal and core_RsgLatinHs.";
    %feature("docstring") IRsgWrapper::nextSequence "The next sequence: a list of dimension() numbers.";
    class IRsgWrapper {
      private:
        IRsgWrapper();
      public:
        std::string type() const;
        void reset();
        std::vector<double> nextSequence();
        void seek(QuantLib::Size n);
        long dimension() const;
        long sampleNum() const;
        long seed() const;
        long skip() const;
        bool isMomentMatching() const;
        %pythoncode %{
        def __repr__(self):
            return "<%s %s dimension=%d sampleNum=%d>" % (
                type(self).__name__, self.type(), self.dimension(), self.sampleNum())
        %}
    };
}

// The generator classes are IRsgWrapper objects built by RsgFactory; each Python class adopts
// the factory's generator. The builders carry the constructors' wrapper names, which the
// argument errors quote.
%rename(new_core_Rsg) kestrova_newRsg;
%rename(new_core_RsgExternal) kestrova_newRsgExternal;
%rename(new_core_RsgLatinHs) kestrova_newRsgLatinHs;
%inline %{
boost::shared_ptr<QuantLib::IRsgWrapper>
kestrova_newRsg(long sampleNum, long dimension, long seed, long skip, bool isMomentMatching,
                const std::string& randomType, const std::string& subType,
                const std::string& randomTransformType) {
    return scenariogenerator::RsgFactory::rsg(sampleNum, dimension, seed, skip, isMomentMatching,
                                              randomType, subType, randomTransformType);
}
boost::shared_ptr<QuantLib::IRsgWrapper>
kestrova_newRsgExternal(long sampleNum, long dimension,
                        const std::vector<std::vector<double> >& arr2d) {
    return scenariogenerator::RsgFactory::external_rsg(sampleNum, dimension, arr2d);
}
boost::shared_ptr<QuantLib::IRsgWrapper>
kestrova_newRsgLatinHs(const boost::shared_ptr<QuantLib::IRsgWrapper>& baseRsg, long dimension,
                       const std::string& randomTransformType) {
    return scenariogenerator::RsgFactory::latinhs_rsg(baseRsg, dimension, randomTransformType);
}
%}

%pythoncode %{
class core_Rsg(IRsgWrapper):
    """A random sequence generator.

    core_Rsg(sampleNum, dimension, seed=0, skip=0, isMomentMatching=False, randomType="sobol",
    subType=None, randomTransformType="invnormal"): sampleNum (more than 10) sequences of
    dimension numbers (a run needs the models' factors times the grid's steps); randomType
    "pseudo", "sobol", "halton" or "faure" with its subType (None: "jaeckel" direction
    integers for Sobol, "mersennetwister" for pseudo); seed 0 draws one (seed() reports it);
    skip sequences are skipped first; randomTransformType "uniform" or "invnormal"."""

    def __init__(self, sampleNum, dimension, seed=0, skip=0, isMomentMatching=False,
                 randomType="sobol", subType=None, randomTransformType="invnormal"):
        if subType is None:
            subType = "mersennetwister" if str(randomType).strip().lower() in (
                "pseudo", "crude") else "jaeckel"
        self.this = _kestrova.new_core_Rsg(sampleNum, dimension, seed, skip, isMomentMatching,
                                           randomType, subType, randomTransformType).this

    seed = IRsgWrapper._seed
    isMomentMatching = IRsgWrapper._isMomentMatching


class core_RsgExternal(IRsgWrapper):
    """Sequences given by the caller: core_RsgExternal(sampleNum, dimension, arr2d), arr2d
    one list of dimension numbers per sample."""

    def __init__(self, sampleNum, dimension, arr2d):
        self.this = _kestrova.new_core_RsgExternal(sampleNum, dimension, arr2d).this


class core_RsgLatinHs(IRsgWrapper):
    """Latin-hypercube stratification of a uniform generator.

core_RsgLatinHs(baseRsg, dimension, randomTransformType): dimension equal to the base's, or
a whole multiple of it (one stratified block per base sequence); randomTransformType
"Uniform" or "InvNormal"."""
    def __init__(self, baseRsg, dimension, randomTransformType):
        self.this = _kestrova.new_core_RsgLatinHs(baseRsg, dimension, randomTransformType).this


del new_core_Rsg, new_core_RsgExternal, new_core_RsgLatinHs
%}

#endif
