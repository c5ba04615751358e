#ifndef kestrova_rsg_i
#define kestrova_rsg_i

%include "common.i"
%include "vectors.i"

%{
#include <qle/factories/rsgfactory.hpp>
#include <qle/math/randomnumbers/rsgwrapper.hpp>

// The Python generator classes: each holds the factory's generator and passes every draw
// through, so that it is itself an IRsgWrapper wherever one is expected.
namespace QuantLib {
    class RsgHandle : public IRsgWrapper {
      public:
        explicit RsgHandle(const boost::shared_ptr<IRsgWrapper>& rsg)
        : IRsgWrapper(rsg->type(), rsg->dimension(), rsg->seed(), rsg->skip(),
                      rsg->sampleNum(), rsg->isMomentMatching(), rsg->randomTransformType()),
          rsg_(rsg) {}
        std::string type() const override { return rsg_->type(); }
        void reset() override { rsg_->reset(); }
        std::vector<Real> nextSequence() override { return rsg_->nextSequence(); }

      private:
        boost::shared_ptr<IRsgWrapper> rsg_;
    };

    class core_Rsg : public RsgHandle {
      public:
        core_Rsg(long sampleNum, long dimension, long seed, long skip, bool isMomentMatching,
                 const std::string& randomType, const std::string& subType,
                 const std::string& randomTransformType)
        : RsgHandle(scenariogenerator::RsgFactory::rsg(sampleNum, dimension, seed, skip,
                                                       isMomentMatching, randomType, subType,
                                                       randomTransformType)) {}
    };

    class core_RsgExternal : public RsgHandle {
      public:
        core_RsgExternal(long sampleNum, long dimension,
                         const std::vector<std::vector<double> >& arr2d)
        : RsgHandle(scenariogenerator::RsgFactory::external_rsg(sampleNum, dimension, arr2d)) {}
    };

    class core_RsgLatinHs : public RsgHandle {
      public:
        core_RsgLatinHs(const boost::shared_ptr<IRsgWrapper>& baseRsg, long dimension,
                        const std::string& randomTransformType)
        : RsgHandle(scenariogenerator::RsgFactory::latinhs_rsg(baseRsg, dimension,
                                                               randomTransformType)) {}
    };
}
%}

%shared_ptr(QuantLib::IRsgWrapper)
%shared_ptr(QuantLib::core_Rsg)
%shared_ptr(QuantLib::core_RsgExternal)
%shared_ptr(QuantLib::core_RsgLatinHs)

// A generator handed over by reference must exist.
%typemap(check) const boost::shared_ptr<QuantLib::IRsgWrapper>& {
    if (!$1 || !*$1)
        %argument_nullref("$1_type", $symname, $argnum);
}

// type() is the generator's own name for its kind, as the module has always called it.
%warnfilter(321) QuantLib::IRsgWrapper::type;

namespace QuantLib {

    class IRsgWrapper {
      private:
        IRsgWrapper();
      public:
        std::string type() const;
        void reset();
        std::vector<double> nextSequence();
        long dimension() const;
        long sampleNum() const;
        long skip() const;
    };

    class core_Rsg : public IRsgWrapper {
      public:
        core_Rsg(long sampleNum, long dimension, long seed, long skip, bool isMomentMatching,
                 const std::string& randomType, const std::string& subType,
                 const std::string& randomTransformType);
        long seed() const;
        bool isMomentMatching() const;
    };

    class core_RsgExternal : public IRsgWrapper {
      public:
        core_RsgExternal(long sampleNum, long dimension,
                         const std::vector<std::vector<double> >& arr2d);
    };

    %feature("docstring") core_RsgLatinHs
    "Latin-hypercube stratification of a uniform generator.

core_RsgLatinHs(baseRsg, dimension, randomTransformType): dimension equal to the base's, or
a whole multiple of it (one stratified block per base sequence); randomTransformType
\"Uniform\" or \"InvNormal\".";
    class core_RsgLatinHs : public IRsgWrapper {
      public:
        core_RsgLatinHs(const boost::shared_ptr<IRsgWrapper>& baseRsg, long dimension,
                        const std::string& randomTransformType);
    };
}

#endif
