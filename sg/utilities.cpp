/*
 * Walks a process value's source graph depth-first and collects the process models it reaches. The
 * recursive helper first tests a node against the model type, then against the one-, two- and
 * list-source wrapper calculations, and it descends into their sources in order. find_models only
 * seeds an empty vector and returns what the walk appended.
 */
#include <sg/utilities.hpp>

#include <boost/pointer_cast.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/process/model/processmodel.hpp>

namespace scenariogenerator {

    namespace utils {

        namespace {

            void collect(const boost::shared_ptr<ProcessValue>& pv,
                         std::vector<boost::shared_ptr<ProcessModel>>& out) {
                // A null source is skipped silently. No visited set is kept, so a model reached
                // along two routes is appended once per route. For example, the framework test
                // expects a, a, b, a.
                if (!pv)
                    return;
                // The model test comes first, so the walk stops at the first model on each branch.
                // A node that matches none of the four types adds nothing and ends that branch.
                if (boost::shared_ptr<ProcessModel> model =
                        boost::dynamic_pointer_cast<ProcessModel>(pv)) {
                    out.push_back(model);
                } else if (boost::shared_ptr<UnaryWrapperCalc> unary =
                               boost::dynamic_pointer_cast<UnaryWrapperCalc>(pv)) {
                    collect(unary->base_pv(), out);
                } else if (boost::shared_ptr<BinaryWrapperCalc> binary =
                               boost::dynamic_pointer_cast<BinaryWrapperCalc>(pv)) {
                    collect(binary->base_pv1(), out);
                    collect(binary->base_pv2(), out);
                } else if (boost::shared_ptr<MultaryWrapperCalc> multary =
                               boost::dynamic_pointer_cast<MultaryWrapperCalc>(pv)) {
                    for (const boost::shared_ptr<ProcessValue>& source : multary->pv_list())
                        collect(source, out);
                }
            }

        } // namespace

        std::vector<boost::shared_ptr<ProcessModel>>
        find_models(const boost::shared_ptr<ProcessValue>& pv) {
            std::vector<boost::shared_ptr<ProcessModel>> out;
            collect(pv, out);
            return out;
        }

    } // namespace utils

} // namespace scenariogenerator
