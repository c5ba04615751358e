#ifndef kestrova_evolver_i
#define kestrova_evolver_i

%include "common.i"
%include "vectors.i"
%include "linearalgebra.i"
%include "timegrid.i"
%include "processvalue.i"
%include "rsg.i"

%{
#include <sg/evolver/evolverbase.hpp>
#include <sg/evolver/evolverfactory.hpp>
%}

%{
#include <sg/evolver/evolverfilecalc.hpp>
#include <sg/evolver/rangedrun.hpp>
#include <cstring>

namespace kestrova_detail {

    // A Python callable told about a run's progress; each call takes the interpreter lock
    // back. An exception it raises stops the run and reaches the caller as it was.
    class PythonProgress {
      public:
        explicit PythonProgress(PyObject* f) : f_(f == Py_None ? nullptr : f) {}
        scenariogenerator::IEvolverBase::Progress function() const {
            if (!f_)
                return {};
            PyObject* f = f_;
            return [f](QuantLib::Size done, QuantLib::Size total) {
                PyGILState_STATE state = PyGILState_Ensure();
                PyObject* r = PyObject_CallFunction(f, "nn", Py_ssize_t(done), Py_ssize_t(total));
                if (!r) {
                    // taken while the lock is held; put back at the module's boundary
                    kestrova::PythonCallbackError error;
                    PyGILState_Release(state);
                    throw error;
                }
                Py_DECREF(r);
                PyGILState_Release(state);
            };
        }

      private:
        PyObject* f_;
    };

    // The caller's progress callback for the length of a run, however the run ends.
    class ProgressFor {
      public:
        ProgressFor(scenariogenerator::IEvolverBase& evolver, PyObject* progress)
        : evolver_(evolver) {
            evolver_.setProgress(PythonProgress(progress).function());
        }
        ~ProgressFor() { evolver_.setProgress({}); }
        ProgressFor(const ProgressFor&) = delete;
        ProgressFor& operator=(const ProgressFor&) = delete;

      private:
        scenariogenerator::IEvolverBase& evolver_;
    };

    // What a range of a parallel run gives back: the CRC-32 of its records and its exact
    // column sums, packed (a tuple (crc, bytes) in Python).
    struct RangeResult {
        std::uint32_t crc = 0;
        std::vector<long long> sums;
    };

    // The sums of a range as the bytes its generation gave.
    struct PackedSums {
        std::vector<long long> values;
    };

    const scenariogenerator::EvolverFileCalc& fileCalc(const scenariogenerator::IEvolverBase& e) {
        auto* f = dynamic_cast<const scenariogenerator::EvolverFileCalc*>(&e);
        QL_REQUIRE(f, "this generator does not write a result file");
        return *f;
    }
}
%}

// (typemaps of the extensions below come before the classes they extend)
%typemap(out, noblock=1) kestrova_detail::RangeResult {
    {
        PyObject* bytes = PyBytes_FromStringAndSize(
            reinterpret_cast<const char*>($1.sums.data()),
            static_cast<Py_ssize_t>($1.sums.size() * sizeof(long long)));
        if (bytes == nullptr)
            SWIG_fail;
        $result = Py_BuildValue("(kN)", static_cast<unsigned long>($1.crc), bytes);
        if ($result == nullptr)
            SWIG_fail;
    }
}
%typemap(in, noblock=1) const kestrova_detail::PackedSums& (kestrova_detail::PackedSums packed) {
    {
        char* data = nullptr;
        Py_ssize_t size = 0;
        if (!PyBytes_Check($input) || PyBytes_AsStringAndSize($input, &data, &size) != 0 ||
            size % Py_ssize_t(sizeof(long long)) != 0) {
            PyErr_Clear();
            kestrova_setError(PyExc_RuntimeError,
                              "the sums of a range are the bytes its generation gave");
            SWIG_fail;
        }
        packed.values.resize(size_t(size) / sizeof(long long));
        std::memcpy(packed.values.data(), data, size_t(size));
        $1 = &packed;
    }
}

%shared_ptr(scenariogenerator::IEvolverBase)

namespace scenariogenerator {

    %feature("docstring") IEvolverBase "A scenario generation, assembled and checked: the base of core_ScenarioGenerator and
core_ScenarioGenerator2. generate() runs it and writes the result file.";
    %feature("docstring") IEvolverBase::generate "Simulates every scenario and writes the result file (read it with core_ScenarioResult).
The file appears under its name only when the run is complete.";
    %feature("docstring") IEvolverBase::generated "True once generate() has completed.";
    %feature("docstring") IEvolverBase::timeStamp "The local time the last run completed, \"YYYY-MM-DD hh:mm:ss\".";
    %feature("docstring") IEvolverBase::simulNum "The number of scenarios (the generator's sample number).";
    class IEvolverBase {
      private:
        IEvolverBase();
      public:
        bool generated() const;
        const std::string& timeStamp() const;
        QuantLib::Size simulNum() const;
        const std::string& hashCode() const;
        const std::string& jsonInput() const;
    };
}


// Generation, its ranges and their merging run for long.
%kestrova_long(scenariogenerator::IEvolverBase::_run);
%kestrova_long(scenariogenerator::IEvolverBase::_generate_range);
%kestrova_long(scenariogenerator::IEvolverBase::_stage_range);
%kestrova_long(scenariogenerator::RangedFileRun::add_records);
%kestrova_long(scenariogenerator::RangedFileRun::add_range);
%kestrova_long(scenariogenerator::RangedFileRun::commit);

%feature("docstring") scenariogenerator::IEvolverBase::_run "Runs generate() without the interpreter lock.";
%extend scenariogenerator::IEvolverBase {
    void _run(PyObject* progress) {
        kestrova_detail::ProgressFor reporting(*$self, progress);
        $self->generate();
    }
    std::string _filename() const { return kestrova_detail::fileCalc(*$self).filename(); }
    void _setPathConstruction(const std::string& name) {
        $self->setPathConstruction(scenariogenerator::parsePathConstruction(name));
    }
    %feature("docstring") pathConstruction "How draws become paths: \"incremental\" or \"brownianbridge\".";
    std::string pathConstruction() const {
        return scenariogenerator::pathConstructionName($self->pathConstruction());
    }
    bool _momentMatching() const { return kestrova_detail::fileCalc(*$self).isMomentMatching(); }
    // (CRC-32, the range's exact column sums packed as bytes)
    kestrova_detail::RangeResult _generate_range(QuantLib::Size first, QuantLib::Size last,
                                                 const std::string& file, unsigned long offset,
                                                 const std::vector<std::vector<double> >& averages,
                                                 PyObject* progress) {
        kestrova_detail::ProgressFor reporting(*$self, progress);
        auto r = kestrova_detail::fileCalc(*$self).generate_range(first, last, file, offset,
                                                                   averages);
        kestrova_detail::RangeResult result;
        result.crc = r.crc;
        result.sums = r.sums.packed();
        return result;
    }
    std::vector<unsigned int> _stage_range(QuantLib::Size first, QuantLib::Size last,
                                           const std::string& file, unsigned long offset,
                                           PyObject* progress) {
        kestrova_detail::ProgressFor reporting(*$self, progress);
        std::vector<QuantLib::Size> sizes =
            kestrova_detail::fileCalc(*$self).stage_range(first, last, file, offset);
        return std::vector<unsigned int>(sizes.begin(), sizes.end());
    }
}

%shared_ptr(scenariogenerator::RangedFileRun)
%rename(_RangedFileRun) scenariogenerator::RangedFileRun;
%nodefaultctor scenariogenerator::RangedFileRun;
%feature("docstring") scenariogenerator::RangedFileRun "The result file of a run cut into scenario ranges (kestrova.parallel).";
namespace scenariogenerator {
    class RangedFileRun {
      public:
        const std::string& partial_name() const;
        unsigned long data_offset() const;
        unsigned long scenario_bytes() const;
        QuantLib::Size scenarios() const;
        bool moment_matching() const;
        std::vector<std::vector<double> > record_averages() const;
        void commit();
    };
}
%extend scenariogenerator::RangedFileRun {
    void add_records(QuantLib::Size first, QuantLib::Size last, const std::string& file,
                     unsigned long offset, const std::vector<unsigned int>& sizes) {
        $self->add_records(first, last, file, offset,
                           std::vector<QuantLib::Size>(sizes.begin(), sizes.end()));
    }
    void add_range(QuantLib::Size first, QuantLib::Size last, unsigned int crc,
                   const kestrova_detail::PackedSums& sums) {
        $self->add_range(first, last, crc, sums.values);
    }
}
%rename(_ranged_file_run) kestrova_rangedFileRun;
%inline %{
QuantLib::ext::shared_ptr<scenariogenerator::RangedFileRun>
kestrova_rangedFileRun(const QuantLib::ext::shared_ptr<scenariogenerator::IEvolverBase>& generator,
                 const std::string& target) {
    auto e = QuantLib::ext::dynamic_pointer_cast<const scenariogenerator::EvolverFileCalc>(generator);
    QL_REQUIRE(e, "this generator does not write a result file");
    return QuantLib::ext::make_shared<scenariogenerator::RangedFileRun>(e, target);
}
%}

// The generator classes are IEvolverBase objects assembled by EvolverFactory; each Python
// class (kestrova/_generation.py) adopts the factory's evolver. The builders carry the
// constructors' wrapper names, which the argument errors quote.
// with autoGenerate the first form generates as it is built
%kestrova_long(kestrova_newScenarioGenerator);
%rename(new_core_ScenarioGenerator) kestrova_newScenarioGenerator;
%rename(new_core_ScenarioGenerator2) kestrova_newScenarioGenerator2;
%inline %{
QuantLib::ext::shared_ptr<scenariogenerator::IEvolverBase> kestrova_newScenarioGenerator(
    const std::vector<QuantLib::ext::shared_ptr<scenariogenerator::ProcessValue> >& models,
    const QuantLib::Matrix& corr, const QuantLib::DatedTimeGrid& timeGrid,
    const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& rsg, bool autoGenerate,
    const std::string& filename, bool processMomentMatch) {
    return scenariogenerator::EvolverFactory::scenario_generator(
        models, corr, timeGrid, rsg, autoGenerate, filename, processMomentMatch);
}
QuantLib::ext::shared_ptr<scenariogenerator::IEvolverBase> kestrova_newScenarioGenerator2(
    const std::vector<QuantLib::ext::shared_ptr<scenariogenerator::ProcessValue> >& models,
    const std::vector<QuantLib::ext::shared_ptr<scenariogenerator::ProcessValue> >& calcs,
    const QuantLib::Matrix& corr, const QuantLib::DatedTimeGrid& timeGrid,
    const QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper>& rsg, const std::string& filename,
    bool processMomentMatch, const std::string& hashCode, const std::string& json_input) {
    auto evolver = scenariogenerator::EvolverFactory::scenario_generator2(
        models, calcs, corr, timeGrid, rsg, filename, processMomentMatch);
    evolver->setHashCode(hashCode);
    evolver->setJsonInput(json_input);
    return evolver;
}
%}


#endif
