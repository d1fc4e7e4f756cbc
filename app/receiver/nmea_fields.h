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

    // At most n decimal digits; 0 for none; n < 1 reads nothing.
    int ReadUnsigned(int n);
    // An optional "-" or "+", then any number of digits (saturating at 999999999).
    int ReadSigned();
    // ReadUnsigned(n), then after a "." at most m fraction digits.
    double ReadFixed(int n, int m);
    // ReadSigned, then after a "." every following digit as fraction, added to the integer part.
    double ReadDecimal();
    // The first letter gives -1, the second +1 (both consumed); anything else +1, not consumed.
    double ReadSign(char negative, char positive);
    double ReadSignedFixed(int n, int m);
    // hhmmss.sss as seconds of the day.
    double ReadTimeOfDay();
    // ddmm.mmmmmm and, when a "," follows, the hemisphere letter: signed degrees.
    double ReadLatitude();
    double ReadLatitudeFull();
    double ReadLongitude();
    double ReadLongitudeFull();
    // Copies up to ",", "*", CR or LF into buffer (cut to size - 1) and terminates it; the length kept.
    std::size_t ReadField(char* buffer, std::size_t size);
    // The field as a view, up to ",", "*", CR or LF.
    std::string_view FieldView();
    // The C library's text-to-double and text-to-integer conversions, in the C locale: leading
    // blanks, a sign, as many characters as form a number; the cursor moves past what was taken.
    double ReadDouble();
    int ReadInt();

private:
    double ReadAngle(int degreeDigits, bool full, char negative, char positive);

    std::string_view text_;
    std::size_t pos_;
};

// The NMEA checksum of a sentence whose length includes its closing CR LF. Without a "*" five
// characters before the end the sentence carries no checksum and passes. Otherwise the two
// characters after the "*" (upper-case hexadecimal only) must equal the exclusive-or of the
// bytes between "$" and "*".
bool CheckNmeaChecksum(std::string_view sentence);

// The two-digit upper-case checksum of the bytes between "$" (or the first byte) and "*".
unsigned NmeaChecksumOf(std::string_view body);
