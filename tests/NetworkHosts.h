#ifndef GAUSS_NETWORK_HOSTS_H
#define GAUSS_NETWORK_HOSTS_H

#include <string>
#include <vector>

#include "ProgramRunner.h"

// Hosts made on this machine: network namespaces, host i with the address
// 10.77.0.(i + 1) on its eth0, joined by a bridge br0 in a hub namespace of
// their own, which has 10.77.0.254 on the bridge; nothing is added to this
// machine's own network. The names carry this process's id, so that runs side
// by side do not meet. The destructor ends whatever runs in the namespaces,
// removes them and the work directory, whatever happened.
class NetworkHosts {
 public:
  explicit NetworkHosts(int HostCount);
  ~NetworkHosts();
  NetworkHosts(const NetworkHosts&) = delete;
  NetworkHosts& operator=(const NetworkHosts&) = delete;

  // The hub, made apart so that a machine that cannot make a namespace is
  // told from one that fails later: "" on success, else what went wrong.
  std::string AddHub();
  // The hosts and the bridge: "" on success.
  std::string Build();

  int HostCount() const { return Count; }
  std::string HostNamespace(int i) const;
  std::string HubNamespace() const { return Hub; }
  static std::string Address(int i) { return "10.77.0." + std::to_string(i + 1); }
  static std::string HubAddress() { return "10.77.0.254"; }
  static std::string Subnet() { return "10.77.0.0/24"; }
  // A temporary directory, removed with the hosts.
  const std::string& WorkDirectory() const { return Directory; }

  // Bytes that host i has sent on its eth0.
  long SentBytes(int i) const;

 private:
  int Count;
  std::string Prefix;
  std::string Hub;
  std::string Directory;
  std::vector<std::string> Namespaces;
};

// Runs a set-up command; "" on success, else the command and what it said.
std::string RunCommand(const std::vector<std::string>& Arguments, double TimeoutSeconds = 30);

// Checks that a run on several hosts ended by itself within Limit seconds
// and printed what the run of the same system on one host did, up to the
// time figure.
void ExpectOutputOfOneHost(const ProgramRun& Hosted, const ProgramRun& Local, double Limit);

#endif
