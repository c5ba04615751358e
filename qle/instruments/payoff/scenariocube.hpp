// Every scenario of a result file, read in place for trees evaluated over all of them.
#ifndef kestrova_qle_instruments_payoff_scenariocube_hpp
#define kestrova_qle_instruments_payoff_scenariocube_hpp

#include <algorithm>
#include <memory>
#include <qle/instruments/payoff/commons.hpp>
#include <qle/instruments/payoff/scenarioblock.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <qle/utilities/interruption.hpp>
#include <vector>

namespace QuantLib {

    namespace npz {
        class InputFile;
        class LeasedMap;
    } // namespace npz

    /*! The stored paths of the file a reader holds open (the very file it checked, even if
        its name has since been given to another). Where the kernel grants a read lease the
        data entry is mapped and a scenario is a view into the map: nothing is copied, and
        only the pages the trees touch are read. Otherwise scenarios are read in blocks.
        The map stays with the reader for the next cube (mapping and unmapping a large file
        costs more than an evaluation reads), and the lease is held only while a cube lives. */
    class ScenarioCube {
      public:
        /*! \p populate maps every page of the data at once; without, callers that read
            ranges of scenarios on several threads populate their own (see populate) */
        explicit ScenarioCube(const ScenarioResultReader& reader, bool populate = true);
        ~ScenarioCube();
        ScenarioCube(const ScenarioCube&) = delete;
        ScenarioCube& operator=(const ScenarioCube&) = delete;

        Size size() const { return S_; }
        /*! points \p path at scenario \p s. Scenarios are read in order: the columns
            given to prefetchColumns are fetched a few scenarios ahead, which turns a
            memory wait per value into streaming reads. */
        void view(ScenarioPath& path, Size s);
        void prefetchColumns(std::vector<Size> columns) { prefetch_ = std::move(columns); }
        /*! points \p block at scenarios [first, first + n), which stay readable until the
            next view of a block or a path; with \p lookAhead, what the block reads is
            fetched for the next n scenarios too (see ScenarioBlock::lookAhead) */
        void view(ScenarioBlock& block, Size first, Size n, bool lookAhead = false);
        //! maps the pages of scenarios [first, last) before they are read (when mapped)
        void populate(Size first, Size last) const;
        /*! starts fetching scenarios [first, last) into the cache, for readers that will
            take them in another order than the file's (when mapped) */
        void prefetch(Size first, Size last) const;
        //! whether the data are read through a map
        bool mapped() const { return base_ != nullptr; }
        //! whether view may be called from several threads at once (it may when mapped)
        bool threadSafe() const { return mapped(); }

      private:
        struct Mapping;
        const ScenarioResultReader& reader_;
        Size S_, A_, T_;
        // kept by the reader between cubes, leased while a cube lives
        std::shared_ptr<Mapping> mapping_;
        const Real* base_ = nullptr;
        std::vector<Size> prefetch_;
        std::vector<Real> block_;
        Size blockFirst_ = 0, blockSize_ = 0;
    };

    //! binds \p tree to the layout of \p reader's file; the helper refers to its grid
    LocationHelper bindTo(const PathCalculatableMC& tree, const ScenarioResultReader& reader,
                          const Calendar& calendar);

    /*! Binds \p tree to \p reader once, then calls f(s0, block) with blocks of the
        consecutive scenarios s0, s0 + 1, ..., each block moved to \p when. */
    template <class Tree, class F>
    void forEachBlock(const Tree& tree, const ScenarioResultReader& reader, ScenarioPoint when,
                      const Calendar& calendar, F&& f) {
        const LocationHelper helper = bindTo(tree, reader, calendar);
        when.place(reader.timeGrid());
        std::vector<Size> columns;
        for (const std::string& n : tree.index_names())
            columns.push_back(helper.location(n));
        ScenarioBlock block(reader.assetNum(), reader.timeGrid(), columns);
        ScenarioCube cube(reader);
        const Size B = ScenarioBlock::capacity;
        for (Size s0 = 0; s0 < cube.size(); s0 += B) {
            checkInterruption();
            cube.view(block, s0, std::min(B, cube.size() - s0), true);
            when.moveTo(block);
            f(s0, static_cast<const ScenarioBlock&>(block));
        }
    }

} // namespace QuantLib

#endif
