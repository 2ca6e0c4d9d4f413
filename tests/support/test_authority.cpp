/*
 * Issues certificates in memory, all with one P-256 key: a self-signed root at construction, then
 * a leaf in each handshake for the name the client sent. A client that trusts the root's PEM
 * accepts the leaves, because the same key signs them.
 */
#include "support/test_authority.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>

namespace orvanta::test {

TestAuthority::TestAuthority() : key_(EVP_EC_gen("P-256"), EVP_PKEY_free) {
  root_ = issue("Orvanta test authority", NID_basic_constraints, "critical,CA:TRUE");
}

std::string TestAuthority::certificate_pem() const {
  const std::unique_ptr<BIO, int (*)(BIO*)> memory(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_X509(memory.get(), root_.get());
  char* data = nullptr;
  const long size = BIO_get_mem_data(memory.get(), &data);
  // Copies the bytes, which belong to `memory` and go with it.
  return {data, static_cast<size_t>(size)};
}

// The context keeps `this`, so the authority must outlive every handshake.
void TestAuthority::serve_any_host(SSL_CTX& context) {
  const auto choose_certificate = [](SSL* connection, void* self) {
    const auto& authority = *static_cast<TestAuthority*>(self);
    const char* host = SSL_get_servername(connection, TLSEXT_NAMETYPE_host_name);
    // Returning 0 ends the handshake, as there is no name to issue for.
    if (!host) return 0;
    const Certificate leaf = authority.issue("stand-in", NID_subject_alt_name, std::string("DNS:") + host);
    return SSL_use_cert_and_key(connection, leaf.get(), authority.key_.get(), nullptr, 1);
  };
  SSL_CTX_set_cert_cb(&context, choose_certificate, this);
}

TestAuthority::Certificate TestAuthority::issue(const std::string& name, int extension,
                                                const std::string& value) const {
  constexpr long kDay = 24 * 60 * 60;
  // Atomic, since handshakes may run in parallel. Authorities share an issuer name, so one counter
  // for the process keeps their serial numbers apart.
  static std::atomic<long> serial;
  Certificate certificate(X509_new(), X509_free);
  X509* subject = certificate.get();
  X509_set_version(subject, X509_VERSION_3);
  ASN1_INTEGER_set(X509_get_serialNumber(subject), ++serial);
  X509_gmtime_adj(X509_getm_notBefore(subject), -kDay);
  X509_gmtime_adj(X509_getm_notAfter(subject), kDay);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(subject), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
  // `root_` is still null while the constructor issues the root, which thus names itself as
  // issuer.
  X509_set_issuer_name(subject, X509_get_subject_name(root_ ? root_.get() : subject));
  X509_set_pubkey(subject, key_.get());
  X509_EXTENSION* entry = X509V3_EXT_conf_nid(nullptr, nullptr, extension, value.c_str());
  X509_add_ext(subject, entry, -1);
  // `X509_add_ext` has added a copy, so this one is still ours to free.
  X509_EXTENSION_free(entry);
  // Signing comes last because the signature covers all the fields set above.
  X509_sign(subject, key_.get(), EVP_sha256());
  return certificate;
}

}  // namespace orvanta::test
