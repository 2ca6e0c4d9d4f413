# Builds a simple-repository index of empty wheels, one per name given after the folder. The wheel named numpy
# carries a path file that lets an environment see the system's numpy, pandas and matplotlib.
import base64, hashlib, os, sys, zipfile
import matplotlib, numpy, pandas
root, names = sys.argv[1], sys.argv[2:]
site = sorted({os.path.dirname(os.path.dirname(m.__file__)) for m in (numpy, pandas, matplotlib)})
def digest(text):
    return base64.urlsafe_b64encode(hashlib.sha256(text.encode()).digest()).rstrip(b"=").decode()
for name in names:
    dist = name.replace("-", "_")
    info = f"{dist}-0.1.dist-info"
    files = {f"{info}/METADATA": f"Metadata-Version: 2.1\nName: {name}\nVersion: 0.1\n",
             f"{info}/WHEEL": "Wheel-Version: 1.0\nGenerator: tests\nRoot-Is-Purelib: true\nTag: py3-none-any\n"}
    if name == "numpy":
        files["system_science.pth"] = "\n".join(site) + "\n"
    lines = [f"{path},sha256={digest(text)},{len(text.encode())}" for path, text in files.items()]
    files[f"{info}/RECORD"] = "\n".join(lines + [f"{info}/RECORD,,"]) + "\n"
    folder = os.path.join(root, "simple", name)
    os.makedirs(folder)
    with zipfile.ZipFile(os.path.join(folder, f"{dist}-0.1-py3-none-any.whl"), "w") as wheel:
        for path, text in files.items():
            wheel.writestr(path, text)
