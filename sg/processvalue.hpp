// The common root of models and calculations: a named value on a path.
#ifndef kestrova_sg_processvalue_hpp
#define kestrova_sg_processvalue_hpp

#include <ql/math/array.hpp>
#include <qle/time/timegrid.hpp>
#include <string>
#include <vector>

namespace scenariogenerator {

    //! Anything that yields one value per time-grid point along a scenario.
    class ProcessValue {
      public:
        explicit ProcessValue(std::string name);
        virtual ~ProcessValue() = default;

        const std::string& name() const { return name_; }
        void set_name(const std::string& name) { name_ = name; }
        bool is_calculated() const { return calculated_; }
        //! evaluates on caller-supplied input paths, one inner vector per path
        QuantLib::Array test_calc_arr(const std::vector<std::vector<double>>& inputs,
                                      const QuantLib::DatedTimeGrid& grid);

        virtual void set_calculated_flag(bool flag);
        virtual void calc_arr(const QuantLib::DatedTimeGrid& grid);
        virtual const QuantLib::Array& current_path_arr() const;
        virtual QuantLib::Array test_calc_arr(const std::vector<QuantLib::Array>& inputs,
                                              const QuantLib::DatedTimeGrid& grid);
        virtual QuantLib::Array analytic_path(const QuantLib::DatedTimeGrid& grid) const = 0;
        virtual std::string model_type() const = 0;
        virtual std::string source_name() const = 0;
        //! the output type
        virtual std::string type() const = 0;
        virtual QuantLib::Size source_num() const = 0;
        virtual void set_array(const QuantLib::DatedTimeGrid& grid);
        virtual void calc_addi_arr(const QuantLib::DatedTimeGrid& grid);

      protected:
        std::string name_;
        bool calculated_ = false;
        // written by const evolution and moment matching of models
        mutable QuantLib::Array current_path_arr_;
    };

} // namespace scenariogenerator

#endif
