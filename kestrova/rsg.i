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
%typemap(check) const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& {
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
    };
}

// The generator classes are IRsgWrapper objects built by RsgFactory; each Python class
// (kestrova/_generation.py) adopts the factory's generator. The builders carry the constructors' wrapper names, which the
// argument errors quote.
%rename(new_core_Rsg) kestrova_newRsg;
%rename(new_core_RsgExternal) kestrova_newRsgExternal;
%rename(new_core_RsgLatinHs) kestrova_newRsgLatinHs;
%inline %{
QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>
kestrova_newRsg(long sampleNum, long dimension, long seed, long skip, bool isMomentMatching,
                const std::string& randomType, const std::string& subType,
                const std::string& randomTransformType) {
    return scenariogenerator::RsgFactory::rsg(sampleNum, dimension, seed, skip, isMomentMatching,
                                              randomType, subType, randomTransformType);
}
QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>
kestrova_newRsgExternal(long sampleNum, long dimension,
                        const std::vector<std::vector<double> >& arr2d) {
    return scenariogenerator::RsgFactory::external_rsg(sampleNum, dimension, arr2d);
}
QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>
kestrova_newRsgLatinHs(const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& baseRsg, long dimension,
                       const std::string& randomTransformType) {
    return scenariogenerator::RsgFactory::latinhs_rsg(baseRsg, dimension, randomTransformType);
}
%}


#endif
