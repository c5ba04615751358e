// Arithmetic of calculations with each other and with constants.
#ifndef kestrova_sg_calculations_operatorcalcs_hpp
#define kestrova_sg_calculations_operatorcalcs_hpp

#include <ql/shared_ptr.hpp>
#include <ql/types.hpp>
#include <sg/calculations/additionalcalc.hpp>
#include <string>

namespace scenariogenerator {

    /*! A transparent alias of its source: its path, model type, output type and source name
        are the source's own, only the name differs. */
    class IdentityWrapperCalc : public UnaryWrapperCalc {
      public:
        // Takes a display name and the source; every forwarding member reads that source through
        // base_pv().
        IdentityWrapperCalc(const std::string& name,
                            const QuantLib::ext::shared_ptr<ProcessValue>& pv);
        // Exposes the source's array itself, so callers get no separate buffer of the wrapper's
        // own.
        const QuantLib::Array& current_path_arr() const override;
        std::string model_type() const override;
        // Reports the source's source name rather than the wrapper's name, so an identity of an
        // identity still points back to the first source.
        std::string source_name() const override;
        std::string type() const override;
        void calc_addi_arr(const QuantLib::DatedTimeGrid& grid) override;
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
    };

    // Point-by-point arithmetic between two sources.

    class AdditionWrapperCalc : public BinaryWrapperCalc {
      public:
        using BinaryWrapperCalc::BinaryWrapperCalc;
        // The binary and constant classes share these type strings, so type() alone tells a + b
        // from neither a + v nor v + a.
        std::string type() const override { return "addition"; }
        void calculate_path(const QuantLib::Array& source1, const QuantLib::Array& source2,
                            const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
    };

    class SubtractionWrapperCalc : public BinaryWrapperCalc {
      public:
        using BinaryWrapperCalc::BinaryWrapperCalc;
        std::string type() const override { return "subtraction"; }
        // Computes source1 minus source2 at each point, so swapping the arguments flips the sign.
        void calculate_path(const QuantLib::Array& source1, const QuantLib::Array& source2,
                            const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
    };

    class MultiplicationWrapperCalc : public BinaryWrapperCalc {
      public:
        using BinaryWrapperCalc::BinaryWrapperCalc;
        std::string type() const override { return "multiplication"; }
        // A point-by-point product, not an inner product: source1 = [1, 2] and source2 = [3, 4]
        // give [3, 8].
        void calculate_path(const QuantLib::Array& source1, const QuantLib::Array& source2,
                            const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
    };

    class DivisionWrapperCalc : public BinaryWrapperCalc {
      public:
        using BinaryWrapperCalc::BinaryWrapperCalc;
        std::string type() const override { return "division"; }
        // Divides source1 by source2 point by point; a zero in source2 yields inf or NaN at that
        // point.
        void calculate_path(const QuantLib::Array& source1, const QuantLib::Array& source2,
                            const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
    };

    //! Base of the point-by-point arithmetic between a source and a constant.
    class ConstUnderlyingWrapperCalc : public UnaryWrapperCalc {
      public:
        // Passes the name and source to the unary base and keeps v for every later path. Each
        // subclass below inherits this constructor, so all of them take the same three arguments.
        ConstUnderlyingWrapperCalc(const std::string& name,
                                   const QuantLib::ext::shared_ptr<ProcessValue>& pv,
                                   QuantLib::Real v);
        // Read-only access to the constant; no member changes it after construction.
        QuantLib::Real constant() const { return v_; }

      protected:
        // Protected so that subclasses read it directly inside calculate_path.
        QuantLib::Real v_;
    };

    //! x + v
    class AdditionConstUnderlyingWrapperCalc : public ConstUnderlyingWrapperCalc {
      public:
        using ConstUnderlyingWrapperCalc::ConstUnderlyingWrapperCalc;
        std::string type() const override { return "addition"; }
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
    };

    //! x - v
    class SubtractionConstUnderlyingWrapperCalc : public ConstUnderlyingWrapperCalc {
      public:
        using ConstUnderlyingWrapperCalc::ConstUnderlyingWrapperCalc;
        std::string type() const override { return "subtraction"; }
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
    };

    //! v - x
    class SubtractionConstReverseUnderlyingWrapperCalc : public ConstUnderlyingWrapperCalc {
      public:
        using ConstUnderlyingWrapperCalc::ConstUnderlyingWrapperCalc;
        // Reports the same "subtraction" type as the x - v class, although the operand order is
        // reversed.
        std::string type() const override { return "subtraction"; }
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
    };

    //! x * v
    class MultiplicationConstUnderlyingWrapperCalc : public ConstUnderlyingWrapperCalc {
      public:
        using ConstUnderlyingWrapperCalc::ConstUnderlyingWrapperCalc;
        std::string type() const override { return "multiplication"; }
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
    };

    //! x / v
    class DivisionConstUnderlyingWrapperCalc : public ConstUnderlyingWrapperCalc {
      public:
        using ConstUnderlyingWrapperCalc::ConstUnderlyingWrapperCalc;
        std::string type() const override { return "division"; }
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
    };

    //! v / x
    class DivisionConstReverseUnderlyingWrapperCalc : public ConstUnderlyingWrapperCalc {
      public:
        using ConstUnderlyingWrapperCalc::ConstUnderlyingWrapperCalc;
        // Reports the same "division" type as the x / v class, although the constant is the
        // numerator here.
        std::string type() const override { return "division"; }
        void calculate_path(const QuantLib::Array& source, const QuantLib::DatedTimeGrid& grid,
                            QuantLib::Array& out) const override;
    };

    // Operators building calculations; names are the operands' names with numbers printed
    // as "%f".
    QuantLib::ext::shared_ptr<ProcessValue>
    operator+(const QuantLib::ext::shared_ptr<ProcessValue>& a);
    // Returns a multiplication of a by -1 rather than a dedicated negation class.
    QuantLib::ext::shared_ptr<ProcessValue>
    operator-(const QuantLib::ext::shared_ptr<ProcessValue>& a);

    // Each binary operator throws if either operand is null. Otherwise it builds a new calc on
    // each call, so the same expression written twice gives two distinct objects.
    QuantLib::ext::shared_ptr<ProcessValue>
    operator+(const QuantLib::ext::shared_ptr<ProcessValue>& a,
              const QuantLib::ext::shared_ptr<ProcessValue>& b);
    QuantLib::ext::shared_ptr<ProcessValue>
    operator-(const QuantLib::ext::shared_ptr<ProcessValue>& a,
              const QuantLib::ext::shared_ptr<ProcessValue>& b);
    QuantLib::ext::shared_ptr<ProcessValue>
    operator*(const QuantLib::ext::shared_ptr<ProcessValue>& a,
              const QuantLib::ext::shared_ptr<ProcessValue>& b);
    QuantLib::ext::shared_ptr<ProcessValue>
    operator/(const QuantLib::ext::shared_ptr<ProcessValue>& a,
              const QuantLib::ext::shared_ptr<ProcessValue>& b);

    // The constant is taken by value and fixed in the result. The name embeds it in "%f" form, so
    // 1e-9 prints as "0.000000".
    QuantLib::ext::shared_ptr<ProcessValue>
    operator+(const QuantLib::ext::shared_ptr<ProcessValue>& a, QuantLib::Real v);
    QuantLib::ext::shared_ptr<ProcessValue>
    operator-(const QuantLib::ext::shared_ptr<ProcessValue>& a, QuantLib::Real v);
    QuantLib::ext::shared_ptr<ProcessValue>
    operator*(const QuantLib::ext::shared_ptr<ProcessValue>& a, QuantLib::Real v);
    QuantLib::ext::shared_ptr<ProcessValue>
    operator/(const QuantLib::ext::shared_ptr<ProcessValue>& a, QuantLib::Real v);

    // The constant-first overloads use the same classes as their counterparts for + and *, and
    // switch to the reverse classes for - and /.
    QuantLib::ext::shared_ptr<ProcessValue>
    operator+(QuantLib::Real v, const QuantLib::ext::shared_ptr<ProcessValue>& a);
    QuantLib::ext::shared_ptr<ProcessValue>
    operator-(QuantLib::Real v, const QuantLib::ext::shared_ptr<ProcessValue>& a);
    QuantLib::ext::shared_ptr<ProcessValue>
    operator*(QuantLib::Real v, const QuantLib::ext::shared_ptr<ProcessValue>& a);
    QuantLib::ext::shared_ptr<ProcessValue>
    operator/(QuantLib::Real v, const QuantLib::ext::shared_ptr<ProcessValue>& a);

} // namespace scenariogenerator

#endif
