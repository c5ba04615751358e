#ifndef kestrova_sg_calculations_additionalcalc_hpp
#define kestrova_sg_calculations_additionalcalc_hpp

#include <boost/shared_ptr.hpp>
#include <ql/math/array.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/processvalue.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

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

    /*! One source. The path is evaluated on demand: the source is computed first unless it
        already is for the current simulation, so a source shared by several calculations is
        computed once per simulation. Implementations of calculate_path fill out.size()
        points, which may be fewer than the source's (evaluation on caller-supplied paths). */
    class UnaryWrapperCalc : public WrapperCalc {
      public:
        UnaryWrapperCalc(const std::string& name, boost::shared_ptr<ProcessValue> base_pv);

        using ProcessValue::test_calc_arr;
        void set_calculated_flag(bool flag) override;
        void calc_arr(const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                      const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array analytic_path(const QuantLib::DatedTimeGrid& grid) const override;
        std::string model_type() const override;
        std::string source_name() const override;
        QuantLib::Size source_num() const override { return 1; }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;
        void calc_addi_arr(const QuantLib::DatedTimeGrid& grid) override;

        virtual void calculate_path(const QuantLib::Array& source,
                                    const QuantLib::DatedTimeGrid& grid,
                                    QuantLib::Array& out) const = 0;

        const boost::shared_ptr<ProcessValue>& base_pv() const { return base_pv_; }

      protected:
        boost::shared_ptr<ProcessValue> base_pv_;
    };

    //! Two sources, evaluated on demand in the order first, second.
    class BinaryWrapperCalc : public WrapperCalc {
      public:
        BinaryWrapperCalc(const std::string& name, boost::shared_ptr<ProcessValue> base_pv1,
                          boost::shared_ptr<ProcessValue> base_pv2);

        using ProcessValue::test_calc_arr;
        void set_calculated_flag(bool flag) override;
        void calc_arr(const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                      const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array analytic_path(const QuantLib::DatedTimeGrid& grid) const override;
        std::string model_type() const override;
        std::string source_name() const override;
        QuantLib::Size source_num() const override { return 2; }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;
        void calc_addi_arr(const QuantLib::DatedTimeGrid& grid) override;

        virtual void calculate_path(const QuantLib::Array& source1, const QuantLib::Array& source2,
                                    const QuantLib::DatedTimeGrid& grid,
                                    QuantLib::Array& out) const = 0;

        const boost::shared_ptr<ProcessValue>& base_pv1() const { return base_pv1_; }
        const boost::shared_ptr<ProcessValue>& base_pv2() const { return base_pv2_; }

      protected:
        boost::shared_ptr<ProcessValue> base_pv1_, base_pv2_;
    };

    //! An ordered, non-empty list of sources, evaluated on demand in list order.
    class MultaryWrapperCalc : public WrapperCalc {
      public:
        MultaryWrapperCalc(const std::string& name,
                           std::vector<boost::shared_ptr<ProcessValue>> pv_list);

        using ProcessValue::test_calc_arr;
        void set_calculated_flag(bool flag) override;
        void calc_arr(const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                      const QuantLib::DatedTimeGrid& grid) override;
        QuantLib::Array analytic_path(const QuantLib::DatedTimeGrid& grid) const override;
        std::string model_type() const override;
        std::string source_name() const override;
        QuantLib::Size source_num() const override { return pv_list_.size(); }
        void set_array(const QuantLib::DatedTimeGrid& grid) override;
        void calc_addi_arr(const QuantLib::DatedTimeGrid& grid) override;

        //! the sources' paths in list order
        virtual void calculate_path(const std::vector<const QuantLib::Array*>& sources,
                                    const QuantLib::DatedTimeGrid& grid,
                                    QuantLib::Array& out) const;

        const std::vector<boost::shared_ptr<ProcessValue>>& pv_list() const { return pv_list_; }

      protected:
        std::vector<boost::shared_ptr<ProcessValue>> pv_list_;
    };

} // namespace scenariogenerator

#endif
