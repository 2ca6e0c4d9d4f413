"""The Python side of the page's figure worker: one job in, one reply out.

`run_job` takes an "analyze_and_plot" or "run_custom_script" request (the worker's camel-case fields) and returns the
reply the worker posts back: {"id", "type": "result", "payload"} or {"id", "type": "error", "phase": "execution",
"message", "traceback", "stdout", "stderr"}. Output is captured per job and every figure is closed afterwards, since
the runtime's streams and figures are shared by all jobs.
"""

import contextlib
import importlib.util
import io
import traceback

from matplotlib import pyplot as plt

from .export import export_figure
from .loader import _nerith_load_dataframe, has_dataset
from .program import _nerith_analyze, custom_namespace, custom_result, run_custom_code
from .script import reproducible_script
from .settings import read_settings

EXECUTION_FAILURE = "数据分析或绘图执行出错：{}"


def seaborn_loaded():
    return importlib.util.find_spec("seaborn") is not None


def analyze_and_plot(request):
    settings = read_settings(request)
    text_data, binary_data = request.get("textData"), request.get("binaryData")
    if not has_dataset(text_data, binary_data):
        raise ValueError("A dataset is required for a built-in plot.")
    df = _nerith_load_dataframe(settings["format"], text_data, binary_data)
    result, fig = _nerith_analyze(df, settings)
    result.update(export_figure(fig))
    result["generatedPythonCode"] = reproducible_script(settings)
    return result


def _custom_settings(request):
    settings = read_settings(request)
    return {"custom": True, "format": settings["format"], "dataPath": settings["dataPath"],
            "outputStem": (request.get("outputStem") or "").strip(), "columnWidthMm": settings["columnWidthMm"],
            "theme": settings["theme"]}


def run_custom_script(request):
    settings = _custom_settings(request)
    code = request.get("pythonCode") or ""
    df = _nerith_load_dataframe(settings["format"], request.get("textData"), request.get("binaryData"))
    fig = run_custom_code(code, custom_namespace(df, settings["theme"], settings["columnWidthMm"]))
    result = custom_result(df, fig)
    if fig is not None:
        result.update(export_figure(fig))
    result["generatedPythonCode"] = reproducible_script(settings, code) if settings["outputStem"] else code
    return result


JOBS = {"analyze_and_plot": analyze_and_plot, "run_custom_script": run_custom_script}


def run_job(request):
    """Runs one request and returns the worker's reply; a failure is a reply, never an exception."""
    request = request.to_py() if hasattr(request, "to_py") else dict(request)
    job = JOBS.get(request.get("type"))
    out, err = io.StringIO(), io.StringIO()
    try:
        if job is None:
            raise ValueError(f"Unknown figure job type: {request.get('type')!r}.")
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            payload = job(request)
    except Exception as error:  # every failure of the user's data or code is the job's reply
        last_line = traceback.format_exception_only(type(error), error)[-1].strip()
        return {"id": request.get("id"), "type": "error", "phase": "execution",
                "message": EXECUTION_FAILURE.format(last_line), "traceback": traceback.format_exc(),
                "stdout": out.getvalue(), "stderr": err.getvalue()}
    finally:
        plt.close("all")
    payload.update(stdout=out.getvalue(), stderr=err.getvalue(), seabornLoaded=seaborn_loaded())
    return {"id": request.get("id"), "type": "result", "payload": payload}
