// Field readers of the receiver's sentences and the NMEA checksum test. A reader starts at the
// cursor's position, consumes what it reads and leaves the cursor on the first character it did
// not take (normally the "," that ends the field); the caller steps over separators itself.
// Every read is bounded by the sentence: past its end the cursor sees '\0'. Nothing allocates.
#pragma once

#include <cstddef>
#include <string_view>

class NmeaCursor {
public:
    explicit NmeaCursor(std::string_view text, std::size_t pos = 0)
        : text_(text), pos_(pos < text.size() ? pos : text.size()) {}

    char Peek(std::size_t ahead = 0) const {
        const std::size_t at = pos_ + ahead;
        return at < text_.size() ? text_[at] : '\0';
    }
    std::size_t Pos() const { return pos_; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // Steps over n characters (separators, unit letters); never beyond the end.
    void Skip(std::size_t n = 1) { pos_ = pos_ + n < text_.size() ? pos_ + n : text_.size(); }
    // Steps to just after the next "," (or to the end).
    void SkipField();

    // True once a reader met a field that cannot be what its sentence says (a latitude or longitude
    // with the wrong number of integer digits, or beyond its range); the parser then drops the
    // whole sentence.
    bool Failed() const { return failed_; }

    // How many digits follow from the cursor on; the cursor stays.
    std::size_t DigitRun() const;
    // Exactly the digits of a fixed-width part of a field (hh, mm, dd): at most n, 0 for none.
    int ReadDigits(int n);
    // Every digit of the field (leading zeros and all), saturating at 999999999; 0 for none.
    int ReadUnsigned();
    // An optional "-" or "+", then any number of digits (saturating at 999999999).
    int ReadSigned();
    // ReadUnsigned, then after a "." every fraction digit, converted exactly.
    double ReadFixed();
    // ReadSigned, then after a "." every following digit as fraction, added to the integer part.
    double ReadDecimal();
    // The first letter gives -1, the second +1 (both consumed); anything else +1, not consumed.
    double ReadSign(char negative, char positive);
    double ReadSignedFixed();
    // hhmmss.sss as seconds of the day.
    double ReadTimeOfDay();
    // ddmm.mmmm (dddmm.mmmm) with every minute decimal and, when a "," follows, the hemisphere
    // letter: signed degrees. An empty field reads 0; any other count of integer digits, minutes
    // of 60 or more, or more than 90 (180) degrees fail.
    double ReadLatitude();
    double ReadLongitude();
    // Copies up to ",", "*", CR or LF into buffer (cut to size - 1) and terminates it; the length kept.
    std::size_t ReadField(char* buffer, std::size_t size);
    // The field as a view, up to ",", "*", CR or LF.
    std::string_view FieldView();
    // The C library's text-to-double and text-to-integer conversions, in the C locale: leading
    // blanks, a sign, as many characters as form a number; the cursor moves past what was taken.
    double ReadDouble();
    int ReadInt();

private:
    double ReadAngle(int degreeDigits, char negative, char positive);

    std::string_view text_;
    std::size_t pos_;
    bool failed_ = false;
};

// The NMEA checksum of a sentence (its closing CR LF, when present, aside). A one-line sentence
// without "*" carries no checksum and passes; with one, its last "*" must be followed by exactly
// two hexadecimal digits (either case) and the end, and they must equal the exclusive-or of the
// bytes between "$" and "*": anything else there is a damaged sentence. A multi-line reply (the
// caster table) carries a checksum only when its last line ends in "*HH".
bool CheckNmeaChecksum(std::string_view sentence);

// The two-digit upper-case checksum of the bytes between "$" (or the first byte) and "*".
unsigned NmeaChecksumOf(std::string_view body);
