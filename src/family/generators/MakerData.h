#pragma once

#include <cstdint>

// The maker's data written into the generated device description files (EDS, GSD, MIB), kept in one place.
// The maker is the one the program's texts name; the address and contact data are placeholders on reserved
// example names and numbers, not the data of a real person or company.
namespace kp::maker {

inline constexpr const char* kName = "Quorvane";

// The box lines of the GSD header after the vendor line, each written after ";* " and padded to the box.
inline constexpr const char* kGsdContactLines[] = {
    "          Example Street 1",       //
    "          00000 Sampletown",       //
    "          Exampleland",            //
    "Phone:    +00 0000 000000",        //
    "Fax:      +00 0000 000001",        //
    "E-mail:   info@quorvane.example",  //
};

// The PROFIBUS ident number of the PROFIBUS slave converter (GSD "Ident_Number").
inline constexpr std::uint16_t kProfibusIdentNumber = 0x4217;

// The MIB module's organisation (the maker's web address), its contact lines (postal address, e-mail) and
// the maker's private enterprise number (the number reserved for documentation examples).
inline constexpr const char* kMibOrganization = "www.quorvane.example";
inline constexpr const char* kMibContactLines[] = {
    "Quorvane",               //
    "Example Street 1",       //
    "00000 Sampletown",       //
    "info@quorvane.example",  //
};
inline constexpr std::uint32_t kEnterpriseNumber = 32473;

}  // namespace kp::maker
