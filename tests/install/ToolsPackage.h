#pragma once
// The 64-bit package that the installer program's tests install beside a
// product of their own, as a description with placeholders, and the
// filling of such placeholders: {S} the suffix of the machine names, {TG}
// the package GUID, {X} more product elements, {ROOT} the caption of the
// tree's root, {TOOLS} the component's caption.
#include <boost/algorithm/string/replace.hpp>

#include <map>
#include <string>

namespace installtest {

inline std::wstring FillTemplate(std::wstring text, const std::map<std::wstring, std::wstring>& values)
{
    for (const auto& [name, value] : values)
        boost::algorithm::replace_all(text, name, value);
    return text;
}

// Its registry value lands in the 64-bit view only.
inline constexpr wchar_t kToolsXml[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<ALL>
  <Variables/>
  <ProductInfo>
    <Version>2.1.0.0</Version><AppName>Probe Tools {S}</AppName><GUID>{TG}</GUID><AppPath>Tools</AppPath>
    <IsX64>1</IsX64><WriteSingleReg>1</WriteSingleReg><OldVerKey>Software\ZylTest-{S}\Tools</OldVerKey>{X}
  </ProductInfo>
  <Components>
    <Component Caption="{ROOT}">
      <Component Caption="{TOOLS}">
        <Description>The tools</Description>
        <IncludeFileGroup>T1</IncludeFileGroup><IncludeRegistry>R2</IncludeRegistry>
      </Component>
    </Component>
  </Components>
  <FileGroups><FileGroup ID="T1"><TargetDir>%APPPATH%</TargetDir></FileGroup></FileGroups>
  <Registries><Registry ID="R2"><RootKey Name="HKEY_LOCAL_MACHINE"><Key Name="Software"><Key Name="ZylTest-{S}">
    <Key Name="Tools"><Value>Count***DWORD***7</Value></Key>
  </Key></Key></RootKey></Registry></Registries>
</ALL>)";

} // namespace installtest
