// A correlated set of models and calculations evolved together.
#ifndef kestrova_sg_evolver_esgmodel_hpp
#define kestrova_sg_evolver_esgmodel_hpp

#include <ql/math/array.hpp>
#include <ql/math/matrix.hpp>
#include <ql/shared_ptr.hpp>
#include <qle/time/timegrid.hpp>
#include <sg/process/model/processmodel.hpp>
#include <vector>

namespace scenariogenerator {

    //! The ordered models of a generation with their joint, factor-level correlation.
    /*! Model i's first factor sits at offset o_i = sum of factors() of the models before it;
        the model-level correlation is widened to factor level by putting corr(j, k) at
        (o_j, o_k). Further factors of a multi-factor model stay uncorrelated with everything
        here: their joint behaviour belongs to the model. */
    class EsgModel {
      public:
        /*! \p factorLevel false: \p correlation has one row per model; true: one row per
            factor of all models, used as it is. */
        EsgModel(const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                 const QuantLib::Matrix& correlation, bool factorLevel);

        QuantLib::Size size() const { return modelNum_; }
        //! total number of factors of all models
        QuantLib::Size factor_size() const;
        const QuantLib::ext::shared_ptr<ProcessModel>& processModel(QuantLib::Size i) const;
        const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models() const {
            return models_;
        }
        //! the matrix as given
        QuantLib::Matrix correlation() const { return correlation_; }
        //! lower-triangular Cholesky factor of the factor-level correlation
        const QuantLib::Matrix& cholesky_correlation() const { return choleskyCorrelation_; }
        QuantLib::Matrix make_extended_by_factor_correlation() const;

        //! every model's per-grid precomputation, then its process's per-grid storage
        void set_timeGrid(const QuantLib::DatedTimeGrid& grid) const;
        //! places every model in the multipath and the random sequence, in list order
        void set_location_and_random(const QuantLib::DatedTimeGrid& grid, QuantLib::Size seed);

        /*! Counts the calls of set_timeGrid and set_location_and_random on any model set of
            the process: models may be shared by several model sets, so a set whose count has
            moved since its own setup may find its models placed or precomputed for another. */
        static unsigned long setup_count();

        //! value at grid index t of every model in the multipath
        const QuantLib::Array& values(const QuantLib::MultiPath& path, QuantLib::Size t) const;

      private:
        std::vector<QuantLib::ext::shared_ptr<ProcessModel>> models_;
        QuantLib::Matrix correlation_;
        QuantLib::Matrix choleskyCorrelation_;
        QuantLib::Size modelNum_;
        mutable QuantLib::Array values_, additionalValues_;
    };

} // namespace scenariogenerator

#endif
