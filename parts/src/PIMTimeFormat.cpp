/*
 * Converts between CPIMTime and text, and flattens line breaks in string arrays. Formatting copies
 * the fields of the time and hands them, with the application's time mode, to PIMTimeFormatFields.
 * The two parsers differ in what they accept: IsDataString splits at ASCII slashes and takes 1 for
 * a missing month or day, while SetDataString also reads full-width digits and slashes and takes
 * missing parts from the date passed in. Both leave the final range test to CPIMTime::CheckDate
 * and give midnight of the day found.
 */
#include "PIMTimeFormat.h"

#include <cstring>

#include "PIMTimeFormatEngine.h"
#include "PartsDll.h"
#include "VEMOPartsApp.h"

namespace {

// The "TimeMode" setting of the application object; its default before there is one.
int CurrentTimeMode()
{
    CVEMOPartsApp* app = GetPartsApp();
    return app ? (int)app->GetTimeMode() : 2;
}

}  // namespace

CString PIMTimeFormat(const char* format, const CPIMTime& time)
{
    PIMTimeFields f = {time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                       time.GetMinute(), time.GetSecond(), time.GetDayOfWeek()};
    return PIMTimeFormatFields(format, f, CurrentTimeMode());
}

// The date is reset first, so after a FALSE it holds a default CPIMTime and not the caller's old
// value. "2024/5" gives 1 May 2024, because the day keeps its preset 1.
BOOL IsDataString(CString& text, CPIMTime* date)
{
    if (date)
        *date = CPIMTime();
    int values[3] = {-1, 1, 1};
    const int maxLength[3] = {4, 2, 2};
    const char* p = text.GetString();
    const char* end = p + text.GetLength();
    // The test is p <= end, not p < end, so that a trailing slash gets one more round: "2024/"
    // then has an empty month of length 0 and is refused.
    for (int part = 0; part < 3 && p <= end; ++part) {
        const char* slash = static_cast<const char*>(std::memchr(p, '/', end - p));
        const char* stop = slash ? slash : end;
        const int length = (int)(stop - p);
        if (length < 1 || length > maxLength[part])
            return FALSE;
        int v = 0;
        for (const char* q = p; q < stop && *q >= '0' && *q <= '9'; ++q)
            v = v * 10 + (*q - '0');
        values[part] = v;
        if (!slash)
            break;
        p = slash + 1;
    }
    if (!CPIMTime::CheckDate(values[0], values[1], values[2]))
        return FALSE;
    if (date)
        *date = CPIMTime(values[0], values[1], values[2], 0, 0, 0);
    return TRUE;
}

namespace {

const unsigned char kWideLead = 0x82;           // full-width digits 0x82 0x4F to 0x82 0x58
const unsigned char kWideSlash[] = {0x81, 0x5E}; // "／"

// What the character at p is, and how many bytes it takes.
enum Piece { kDigit, kSlash, kOther };
// value is set for digits only: 0x82 0x53 gives 0x53 - 0x4F = 4. A lead byte cut off at the end
// reports size 2, which would step past the end, but its kOther makes SetDataString return before
// it advances.
Piece Next(const unsigned char* p, const unsigned char* end, int* value, int* size)
{
    if (*p >= '0' && *p <= '9') {
        *value = *p - '0';
        *size = 1;
        return kDigit;
    }
    if (*p == '/') {
        *size = 1;
        return kSlash;
    }
    if (IsSjisLeadByte(*p)) {
        *size = 2;
        if (end - p < 2)
            return kOther;
        if (p[0] == kWideLead && p[1] >= 0x4F && p[1] <= 0x58) {
            *value = p[1] - 0x4F;
            return kDigit;
        }
        if (p[0] == kWideSlash[0] && p[1] == kWideSlash[1])
            return kSlash;
        return kOther;
    }
    *size = 1;
    return kOther;
}

}  // namespace

// Text under 8 bytes resets the date; a later failure leaves it as it was. Eight bytes can be a
// year alone in full-width digits, and the month and day then come from the caller's date.
BOOL SetDataString(const char* text, CPIMTime* date)
{
    if (!date)
        return FALSE;
    const size_t length = text ? std::strlen(text) : 0;
    if (length < 8) {
        *date = CPIMTime();
        return FALSE;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    int numbers[3] = {0, 0, 0};
    int count = 0;       // numbers finished by a separator
    int value = 0;
    int digits = 0;
    Piece last = kOther;
    while (p < end) {
        int v = 0, size = 1;
        last = Next(p, end, &v, &size);
        if (last == kOther)
            return FALSE;
        if (last == kDigit) {
            if (++digits > 4)
                return FALSE;
            value = value * 10 + v;
        } else {
            // A zero is refused here and after the loop, so a 0 left in numbers means that the
            // part was not given. Stopping at count 2 keeps numbers[count] inside the array.
            if (digits == 0 || value == 0 || count == 2)
                return FALSE;
            numbers[count++] = value;
            value = digits = 0;
        }
        p += size;
    }
    // A trailing separator, a last number of 0 (or none).
    if (last != kDigit || value == 0)
        return FALSE;
    numbers[count] = value;
    const int year = numbers[0];
    const int month = numbers[1] ? numbers[1] : date->GetMonth();
    const int day = numbers[2] ? numbers[2] : date->GetDay();
    if (!CPIMTime::CheckDate(year, month, day))
        return FALSE;
    *date = CPIMTime(year, month, day, 0, 0, 0);
    return TRUE;
}

// Each CR LF pair becomes one space, as does a CR that ends the string; a lone LF or a CR
// elsewhere stays. The result is built apart because in refers to the element that SetAt replaces.
void CrLfToSpc(CStringArray& lines)
{
    for (int i = 0; i < lines.GetSize(); ++i) {
        const CString& in = lines.ElementAt(i);
        const char* p = in.GetString();
        const int n = in.GetLength();
        CString out;
        for (int k = 0; k < n; ++k) {
            if (p[k] == '\r' && k + 1 < n && p[k + 1] == '\n') {
                out += ' ';
                ++k;
            } else if (p[k] == '\r' && k + 1 == n) {
                out += ' ';
            } else {
                out += p[k];
            }
        }
        lines.SetAt(i, out);
    }
}
