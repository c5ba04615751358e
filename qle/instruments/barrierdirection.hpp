// The side of the spot a barrier lies on.
#ifndef kestrova_qle_instruments_barrierdirection_hpp
#define kestrova_qle_instruments_barrierdirection_hpp

namespace QuantLib {

    struct BarrierDirection {
        enum Type { Down, Up };
    };

} // namespace QuantLib

#endif
