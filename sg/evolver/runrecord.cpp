/*
 * Validates the caller's json_input text and appends to it a compact record of the run's models
 * and calculations under runRecordKey. withRunRecord relies on the text having passed
 * requireInputJson, which allows only blank text or one JSON object without that key. It therefore
 * splices the record in front of the object's last closing brace instead of reparsing, so the
 * caller's bytes stay as they were. The helpers build each model's entry: its type, its initial
 * curves sampled on the grid (a curve that fails is collected, not thrown) and its name-to-name
 * links.
 */
#include <sg/evolver/runrecord.hpp>

#include <cmath>
#include <json/json.h>
#include <memory>
#include <ql/errors.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <sg/process/model/processmodel.hpp>
#include <sstream>

namespace scenariogenerator {

    // Both the check in requireInputJson and the splice in withRunRecord use this key, so a caller
    // object that already held it would end up with two members of that name.
    const char* const runRecordKey = "generator";

    namespace {

        // Strips leading and trailing spaces, tabs, CR and LF; text made only of these gives an
        // empty string, which both public functions treat as no input.
        std::string trimmed(const std::string& text) {
            const std::string blanks = " \t\r\n";
            const std::size_t first = text.find_first_not_of(blanks);
            if (first == std::string::npos)
                return std::string();
            return text.substr(first, text.find_last_not_of(blanks) - first + 1);
        }

        // JsonCpp's report, "* Line 1, Column 2\n  Missing '}'...", on one line
        std::string oneLine(const std::string& text) {
            std::string out;
            // blank records whether the previous character was whitespace, so only the first of a
            // run emits a space. Leading and trailing runs are already gone after trimmed.
            bool blank = false;
            for (char c : trimmed(text)) {
                const bool space = c == '\n' || c == ' ' || c == '\t' || c == '\r';
                if (space && !blank)
                    out += ' ';
                else if (!space)
                    out += c;
                blank = space;
            }
            return out;
        }

        // Reached only for a root that is not an object, so the default branch covers JsonCpp's
        // integer, unsigned and real types.
        const char* kindOf(const Json::Value& v) {
            switch (v.type()) {
            case Json::arrayValue:
                return "an array";
            case Json::stringValue:
                return "a string";
            case Json::nullValue:
                return "null";
            case Json::booleanValue:
                return "a boolean";
            default:
                return "a number";
            }
        }

        Json::Value links(const std::map<std::string, std::string>& linked) {
            // An empty map still gives {}, never null, so "links" is always an object.
            Json::Value out(Json::objectValue);
            for (const auto& kv : linked)
                out[kv.first] = kv.second;
            return out;
        }

        // P(0, t) at the grid's times; a value that is not finite is written as null
        Json::Value onGrid(const QuantLib::YieldTermStructure& curve,
                           const QuantLib::DatedTimeGrid& grid) {
            Json::Value out(Json::arrayValue);
            for (QuantLib::Size i = 0; i < grid.size(); ++i) {
                // With extrapolation on, grid times past the curve's last date get a value instead
                // of an exception.
                const double d = curve.discount(grid[i], true);
                // Plain JSON has no token for NaN or infinity, so such a discount becomes null and
                // the array keeps one entry per grid point.
                out.append(std::isfinite(d) ? Json::Value(d) : Json::Value());
            }
            return out;
        }

        Json::Value modelRecord(const ProcessModel& m, const QuantLib::DatedTimeGrid& grid) {
            Json::Value record(Json::objectValue);
            record["type"] = m.model_type();
            Json::Value errors(Json::objectValue);
            for (const auto& kv : m.initialCurves()) {
                // A null curve pointer leaves its key out of the record entirely.
                if (!kv.second)
                    continue;
                // the record serves a later check: a curve that cannot be read here is named
                // there, the run itself goes on
                try {
                    record[kv.first] = onGrid(*kv.second, grid);
                } catch (std::exception& e) {
                    errors[kv.first] = e.what();
                }
            }
            // Added only when at least one curve threw; it maps that curve's key to the exception
            // text.
            if (!errors.empty())
                record["curveErrors"] = errors;
            record["links"] = links(m.linkedModels());
            return record;
        }

    } // namespace

    void requireInputJson(const std::string& text) {
        const std::string t = trimmed(text);
        if (t.empty())
            return;
        Json::CharReaderBuilder builder;
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        // a number or a string is valid JSON; the check below says it is not an object
        builder.settings_["strictRoot"] = false;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string errors;
        // JsonCpp's multi-line report is folded to one line for the message.
        QL_REQUIRE(reader->parse(t.data(), t.data() + t.size(), &root, &errors),
                   "json_input is not valid JSON: " << oneLine(errors));
        QL_REQUIRE(root.isObject(),
                   "json_input must be a JSON object (or empty), not " << kindOf(root));
        // Only objects reach this check. The run appends its own member under this key, so the
        // caller may not use it.
        QL_REQUIRE(!root.isMember(runRecordKey), "json_input must not use the key \""
                                                     << runRecordKey
                                                     << "\": the run writes its own record "
                                                        "there");
    }

    std::string withRunRecord(const std::string& callerText,
                              const std::vector<QuantLib::ext::shared_ptr<ProcessModel>>& models,
                              const std::vector<QuantLib::ext::shared_ptr<AdditionalCalc>>& calcs,
                              const QuantLib::DatedTimeGrid& grid) {
        Json::Value record(Json::objectValue);
        Json::Value& modelRecords = record["models"] = Json::Value(Json::objectValue);
        for (const auto& m : models)
            modelRecords[m->name()] = modelRecord(*m, grid);
        Json::Value& calcRecords = record["calculations"] = Json::Value(Json::objectValue);
        for (const auto& c : calcs) {
            const auto linked = c->linkedModels();
            // Calculations without links are left out, so "calculations" can be an empty object.
            if (linked.empty())
                continue;
            Json::Value r(Json::objectValue);
            r["type"] = c->type();
            r["links"] = links(linked);
            calcRecords[c->name()] = r;
        }
        Json::StreamWriterBuilder writer;
        // Empty indentation keeps the record on one line; 17 significant digits let every double
        // read back to the same bits.
        writer["indentation"] = "";
        writer["precision"] = 17;
        const std::string member =
            "\"" + std::string(runRecordKey) + "\": " + Json::writeString(writer, record);

        const std::string t = trimmed(callerText);
        if (t.empty())
            return "{" + member + "}";
        // the caller's object, checked at construction: its last byte closes it
        const std::size_t close = callerText.find_last_of('}');
        QL_REQUIRE(close != std::string::npos, "json_input is not a JSON object");
        const std::string body = trimmed(callerText.substr(0, close));
        // A comma is needed only if the object already has members. Example: '{ }' gives close 2
        // and body '{', so the result is '{ ' + member + '}'. For '{"a":1}' plus a newline, body
        // ends in '1', so ', ' precedes the member and '}' plus the newline follows it.
        const bool emptyObject = !body.empty() && body.back() == '{';
        return callerText.substr(0, close) + (emptyObject ? "" : ", ") + member +
               callerText.substr(close);
    }

} // namespace scenariogenerator
