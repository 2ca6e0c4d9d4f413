// A certificate authority that lives for one test and vouches for any host name.
#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <string>

namespace orvanta::test {

class TestAuthority {
 public:
  TestAuthority();

  std::string certificate_pem() const;
  /// Makes a server answer each handshake with a certificate for the name that the client asks for.
  void serve_any_host(SSL_CTX& context);

 private:
  using Certificate = std::unique_ptr<X509, void (*)(X509*)>;

  Certificate issue(const std::string& name, int extension, const std::string& value) const;

  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key_;
  Certificate root_{nullptr, X509_free};
};

}  // namespace orvanta::test
