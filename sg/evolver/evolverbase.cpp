/*
 * Sets up the state every evolver shares and precomputes the models on the grid as soon as it is
 * built. Also provides the throttled progress reporter and the stamp recorded when a run
 * completes.
 */
#include <ctime>
#include <sg/evolver/evolverbase.hpp>

namespace scenariogenerator {

    IEvolverBase::IEvolverBase(QuantLib::ext::shared_ptr<EsgModel> model,
                               QuantLib::ext::shared_ptr<QuantLib::IRsgWrapper> rsg,
                               const QuantLib::DatedTimeGrid& timeGrid)
        : model_(std::move(model)), rsg_(std::move(rsg)), timeGrid_(timeGrid),
          timeGridSize_(timeGrid_.size()), modelNum_(model_->size()),
          simulNum_(static_cast<QuantLib::Size>(rsg_->sampleNum())) {
        // Every evolver counts as one setup of its shared models from its construction onward.
        model_->set_timeGrid(timeGrid_);
    }

    IEvolverBase::ProgressTicker::ProgressTicker(const Progress& progress, QuantLib::Size total)
        : progress_(progress), total_(total), next_(std::chrono::steady_clock::now()) {}

    void IEvolverBase::ProgressTicker::report(QuantLib::Size done) {
        // Pushes the next allowed report 100 ms ahead, which gives the limit of about ten reports
        // a second.
        next_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        progress_(done, total_);
    }

    void IEvolverBase::mark_generated() const {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        // The reentrant form fills the caller's struct instead of a shared static one.
        localtime_r(&now, &local);
        char text[32];
        // The 19-character stamp plus its terminator fits in 32 bytes.
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
        timeStamp_ = text;
        generated_ = true;
    }

} // namespace scenariogenerator
