"""Slide SVG to editable PowerPoint: the converter's package."""
