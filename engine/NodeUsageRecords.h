#pragma once
// The installer's usage records of one component's install step: the
// version it installed and the logged older version it replaced.
class ZylInstallNode;
struct LoggedVersion;

// An "install" record of the node's product version; none when the
// product's "AppName" or "Version" is empty.
void WriteNodeInstallRecord(const ZylInstallNode& node);

// An "uninstall" record of the version read from the component's log
// before installing; none when the product's "AppName" or the logged
// "Version" is empty.
void WriteReplacedVersionRecord(const ZylInstallNode& node, const LoggedVersion& logged);
