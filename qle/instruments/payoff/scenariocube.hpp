// Every scenario of a result file, read in place for trees evaluated over all of them.
#ifndef kestrova_qle_instruments_payoff_scenariocube_hpp
#define kestrova_qle_instruments_payoff_scenariocube_hpp

#include <algorithm>
#include <memory>
#include <qle/instruments/payoff/commons.hpp>
#include <qle/resultfile/scenarioresultreader.hpp>
#include <vector>

namespace QuantLib {

    namespace npz {
        class InputFile;
        class LeasedMap;
    } // namespace npz

    /*! The stored paths of the file a reader holds open (the very file it checked, even if
        its name has since been given to another). Where the kernel grants a read lease the
        data entry is mapped and a scenario is a view into the map: nothing is copied, and
        only the pages the trees touch are read. Otherwise scenarios are read in blocks. */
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
        const ScenarioResultReader& reader_;
        Size S_, A_, T_;
        // the lease is taken on an open of our own: releasing it must not end anyone else's
        std::unique_ptr<npz::InputFile> leased_;
        std::unique_ptr<npz::LeasedMap> map_;
        const Real* base_ = nullptr;
        std::vector<Size> prefetch_;
        std::vector<Real> block_;
        Size blockFirst_ = 0, blockSize_ = 0;
    };

    //! binds \p tree to the layout of \p reader's file; the helper refers to its grid
    LocationHelper bindTo(const PathCalculatableMC& tree, const ScenarioResultReader& reader,
                          const Calendar& calendar);

    /*! Binds \p tree to \p reader once, then calls f(s0, block) with blocks of the paths
        of consecutive scenarios s0, s0 + 1, ..., each moved to \p when. */
    template <class Tree, class F>
    void forEachBlock(const Tree& tree, const ScenarioResultReader& reader, ScenarioPoint when,
                      const Calendar& calendar, F&& f) {
        const LocationHelper helper = bindTo(tree, reader, calendar);
        when.place(reader.timeGrid());
        std::vector<Size> columns;
        for (const std::string& n : tree.index_names())
            columns.push_back(helper.location(n));
        const Size B = PathBlock::capacity;
        std::vector<ScenarioPath> paths;
        paths.reserve(B);
        std::vector<const ScenarioPath*> pointers;
        for (Size b = 0; b < B; ++b) {
            paths.emplace_back(reader.assetNum(), reader.timeGrid());
            paths.back().setActiveColumns(columns);
            pointers.push_back(&paths.back());
        }
        ScenarioCube cube(reader);
        cube.prefetchColumns(paths.front().activeColumns());
        for (Size s0 = 0; s0 < cube.size(); s0 += B) {
            const PathBlock block{pointers.data(), std::min(B, cube.size() - s0)};
            for (Size b = 0; b < block.size; ++b) {
                cube.view(paths[b], s0 + b);
                when.moveTo(paths[b]);
            }
            f(s0, block);
        }
    }

} // namespace QuantLib

#endif
