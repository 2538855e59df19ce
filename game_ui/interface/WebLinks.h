// Web links the scripts (and the server, through the message handlers) ask to open: only links
// to an allowed host open, handed to the desktop's opener as one argument.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qm_interface
{
// For each host and each of "http://" and "https://": the URL begins with scheme + host + "/"
// or equals scheme + host (both exact, letter case included).
bool IsAllowedUrl(const std::string& url, const std::vector<std::string>& allowedHosts);
// The hosts of a list separated by commas or blanks (empty pieces dropped).
std::vector<std::string> SplitWebHostList(const std::string& list);
// The allow list is the shell's; an allowed link goes to the opener. True when it was opened.
bool OpenAllowedWebLink(const std::string& url);
// The opener (tests record); empty restores the desktop's opener.
void SetWebLinkOpener(std::function<bool(const std::string&)> opener);
} // namespace qm_interface
