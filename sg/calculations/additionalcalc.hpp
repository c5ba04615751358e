// The base of additional calculations and of wrappers over a list of source values.
#ifndef kestrova_sg_calculations_additionalcalc_hpp
#define kestrova_sg_calculations_additionalcalc_hpp

#include <ql/math/array.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/processvalue.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    class ProcessModel;

    //! A value whose path is derived from the paths of other process values.
    class AdditionalCalc : public ProcessValue {
      public:
        explicit AdditionalCalc(const std::string& name);
    };

    //! A calculation built on something else (process values or a curve).
    class WrapperCalc : public AdditionalCalc {
      public:
        explicit WrapperCalc(const std::string& name);
    };

    /*! A calculation over an ordered list of source process values. The sources are evaluated
        on demand, in order: a source is computed first unless it already is for the current
        simulation, so a source shared by several calculations is computed once per
        simulation. Flags, layout, the analytic path and evaluation on caller-supplied paths
        all walk the list; the one-, two- and many-source bases only pass the paths on to
        their own calculate_path and check caller-supplied inputs their own way.
        Implementations of calculate_path fill out.size() points, which may be fewer than the
        sources' (evaluation on caller-supplied paths). */
    class SourcedWrapperCalc : public WrapperCalc {
      public:
        typedef std::vector<QuantLib::ext::shared_ptr<ProcessValue>> Sources;

        using ProcessValue::test_calc_arr;
        void set_calculated_flag(bool flag) override;
        void calc_arr(const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                      const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array analytic_path(const QuantLib::DatedTimeGrid& grid) const override;
        std::string model_type() const override;
        std::string source_name() const override;
        QuantLib::Size source_num() const override { return sources_.size(); }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;
        void calc_addi_arr(const QuantLib::DatedTimeGrid& grid) override;

        const Sources& sources() const { return sources_; }

      protected:
        SourcedWrapperCalc(const std::string& name, Sources sources);
        //! fails unless inputs suit this calculation (count and lengths)
        virtual void check_inputs(const std::vector<QuantLib::Array>& inputs) const = 0;
        //! the arity's calculate_path on the sources' paths, given in source order
        virtual void apply(const std::vector<const QuantLib::Array*>& paths,
                           const QuantLib::DatedTimeGrid& grid, QuantLib::Array& out) const = 0;

        Sources sources_;

      private:
        // the sources' current paths, gathered once per simulation without allocating
        std::vector<const QuantLib::Array*> current_paths_;
    };

    //! One source.
    class UnaryWrapperCalc : public SourcedWrapperCalc {
      public:
        UnaryWrapperCalc(const std::string& name, QuantLib::ext::shared_ptr<ProcessValue> base_pv);

        virtual void calculate_path(const QuantLib::Array& source,
                                    const QuantLib::DatedTimeGrid& grid,
                                    QuantLib::Array& out) const = 0;

        const QuantLib::ext::shared_ptr<ProcessValue>& base_pv() const { return sources_[0]; }

      protected:
        void check_inputs(const std::vector<QuantLib::Array>& inputs) const override;
        void apply(const std::vector<const QuantLib::Array*>& paths,
                   const QuantLib::DatedTimeGrid& grid, QuantLib::Array& out) const override;
    };

    //! Two sources, first and second.
    class BinaryWrapperCalc : public SourcedWrapperCalc {
      public:
        BinaryWrapperCalc(const std::string& name, QuantLib::ext::shared_ptr<ProcessValue> base_pv1,
                          QuantLib::ext::shared_ptr<ProcessValue> base_pv2);

        virtual void calculate_path(const QuantLib::Array& source1, const QuantLib::Array& source2,
                                    const QuantLib::DatedTimeGrid& grid,
                                    QuantLib::Array& out) const = 0;

        const QuantLib::ext::shared_ptr<ProcessValue>& base_pv1() const { return sources_[0]; }
        const QuantLib::ext::shared_ptr<ProcessValue>& base_pv2() const { return sources_[1]; }

      protected:
        void check_inputs(const std::vector<QuantLib::Array>& inputs) const override;
        void apply(const std::vector<const QuantLib::Array*>& paths,
                   const QuantLib::DatedTimeGrid& grid, QuantLib::Array& out) const override;
    };

    //! An ordered, non-empty list of sources.
    class MultaryWrapperCalc : public SourcedWrapperCalc {
      public:
        MultaryWrapperCalc(const std::string& name, Sources pv_list);

        //! the sources' paths in list order
        virtual void calculate_path(const std::vector<const QuantLib::Array*>& sources,
                                    const QuantLib::DatedTimeGrid& grid,
                                    QuantLib::Array& out) const;

        const Sources& pv_list() const { return sources_; }

      protected:
        void check_inputs(const std::vector<QuantLib::Array>& inputs) const override;
        void apply(const std::vector<const QuantLib::Array*>& paths,
                   const QuantLib::DatedTimeGrid& grid, QuantLib::Array& out) const override;
    };

    namespace utils {

        /*! The process models behind a process value, walking the sources of calculations in
            order; a model reached along two ways appears twice. Calculations without
            process-value sources yield nothing. */
        std::vector<QuantLib::ext::shared_ptr<ProcessModel>>
        find_models(const QuantLib::ext::shared_ptr<ProcessValue>& pv);

    } // namespace utils

} // namespace scenariogenerator

#endif
