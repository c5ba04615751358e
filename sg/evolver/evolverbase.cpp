#include <sg/evolver/evolverbase.hpp>
#include <ql/errors.hpp>
#include <ctime>

namespace scenariogenerator {

    IEvolverBase::IEvolverBase(boost::shared_ptr<EsgModel> model,
                               boost::shared_ptr<QuantLib::IRsgWrapper> rsg,
                               const QuantLib::DatedTimeGrid& timeGrid)
    : model_(std::move(model)), rsg_(std::move(rsg)), timeGrid_(timeGrid) {
        QL_REQUIRE(model_, "model set is null");
        QL_REQUIRE(rsg_, "rsg is null");
        QL_REQUIRE(!timeGrid_.empty(), "time grid is empty");
        QL_REQUIRE(timeGrid_.dates().size() == timeGrid_.size(),
                   "time grid has " << timeGrid_.size() << " points but "
                                    << timeGrid_.dates().size() << " dates");
        QL_REQUIRE(rsg_->sampleNum() >= 0, "negative sample number " << rsg_->sampleNum());
        model_->set_timeGrid(timeGrid_);
        timeGridSize_ = timeGrid_.size();
        modelNum_ = model_->size();
        simulNum_ = static_cast<QuantLib::Size>(rsg_->sampleNum());
    }

    void IEvolverBase::mark_generated() const {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[32];
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
        timeStamp_ = text;
        generated_ = true;
    }

}
